// The check of an expression: the evaluator's reduction run on what the items are instead of
// what they hold. It collects the same items and makes the same passes, so an expression that
// passes here always comes down to one value when it is evaluated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "language/codes.h"
#include "language/syntax.h"
#include "language/syntax_rules.h"
#include "language/tokens.h"

namespace korvand::language {
namespace {

// The evaluator's work list holds 100 items; collecting the 100th is already an error here.
constexpr std::size_t max_items = 100;

enum class Kind : std::uint8_t {
  operand,     // number, TIME, string, name, label, COUNT, RND, INC, a variable; any reduced part
  array_name,  // a letter followed by [
  function,
  symbol,  // an operator or bracket, by its token code
};

struct Item {
  Kind kind = Kind::operand;
  std::uint8_t symbol = 0;
  std::size_t token = 0;  // where the item began, for the fault
};

constexpr bool is_value_token(std::uint8_t code) {
  return code >= 1 && code <= 9;
}

struct Blame {
  std::size_t token;
  std::string_view reason;
};

class ItemList {
 public:
  // Items as the evaluator collects them; returns the index of the first token not taken.
  std::size_t collect(const TokenLine& tokens, std::size_t start, SyntaxCheck& check) {
    auto code_at = [&tokens](std::size_t i) {
      return i < tokens.size() ? tokens[i].code : code::end;
    };
    std::size_t depth = 0;  // of [ ], where a ] at depth 0 ends the expression
    for (std::size_t i = start;; ++i) {
      const std::uint8_t c = code_at(i);
      Item item{Kind::operand, 0, i};
      if (is_letter_code(c)) {
        if (code_at(i + 1) == symbol::open_bracket) item.kind = Kind::array_name;
      } else if (is_function_code(c)) {
        item.kind = Kind::function;
      } else if (is_operator_code(c) || c == symbol::open_bracket ||
                 (c == symbol::close_bracket && depth > 0)) {
        item = {Kind::symbol, c, i};
        if (c == symbol::open_bracket) ++depth;
        if (c == symbol::close_bracket) --depth;
      } else if (!is_value_token(c)) {
        stop_ = c;
        return i;  // the terminator, a comma, a comparison, a keyword ...
      }
      items_[size_++] = item;
      if (size_ == max_items) {
        check.fail(i, "expression too long: 100 items or more");
        return i + 1;
      }
    }
  }

  std::size_t size() const { return size_; }
  const Item& front() const { return items_[0]; }

  // One pass of the evaluator's reduction on the innermost bracket window; false when it
  // removed nothing, and then blamed() tells where it got stuck.
  bool reduce_once() {
    const std::size_t before = size_;
    std::size_t end = 0;
    while (end < size_ && !is(end, symbol::close) && !is(end, symbol::close_bracket)) ++end;
    std::size_t start = end;
    while (start > 0 && !is_open(start - 1)) --start;
    if (start > 0) --start;
    window_start_ = start;
    window_end_ = end;

    sweep(&ItemList::array_access);
    sweep(&ItemList::unary_minus);
    sweep(&ItemList::power);
    sweep(&ItemList::function);
    sweep(&ItemList::product);
    sweep(&ItemList::sum);
    remove_brackets(symbol::open, symbol::close);
    remove_brackets(symbol::open_bracket, symbol::close_bracket);
    return size_ < before;
  }

  // Why the last pass could remove nothing: the first thing in its window that no step fits.
  Blame blamed() const {
    const std::size_t start = window_start_, end = window_end_;
    const bool opened = is_open(start);
    if (opened && end == size_) {
      // SIN(A, B): the comma ended the expression inside the function's brackets.
      if (stop_ == symbol::comma && is(start, symbol::open) && start > 0 &&
          items_[start - 1].kind == Kind::function) {
        return {items_[start - 1].token, reason::one_value};
      }
      return {items_[start].token, is(start, symbol::open) ? "( is not closed" : "[ is not closed"};
    }
    if (end < size_ && !opened) {
      return {items_[end].token,
              is(end, symbol::close) ? ") has no matching (" : "] has no matching ["};
    }
    if (end < size_ && is(start, symbol::open) != is(end, symbol::close)) {
      return {items_[end].token, "brackets do not match"};
    }
    const std::size_t first = opened ? start + 1 : start;
    if (first == end) return {items_[end].token, "nothing between the brackets"};
    for (std::size_t j = first; j < end; ++j) {
      const Item& item = items_[j];
      const bool value_follows = j + 1 < end && operand(j + 1);
      if (item.kind == Kind::operand && j + 1 < end && items_[j + 1].kind != Kind::symbol) {
        return {items_[j + 1].token, "expected an operator between two values"};
      }
      if (item.kind == Kind::function && !value_follows) {
        return {item.token, "expected a value after the function"};
      }
      if (item.kind != Kind::symbol) continue;
      if (item.symbol == symbol::dollar) {
        return {item.token, "$ belongs only after a string variable"};
      }
      if (!value_follows) return {item.token, "expected a value after the operator"};
      if (item.symbol != symbol::minus && (j == first || !operand(j - 1))) {
        return {item.token, "expected a value before the operator"};
      }
    }
    return {items_[first].token, "the expression cannot be worked out"};
  }

 private:
  using Step = std::size_t (ItemList::*)(std::size_t) const;

  bool operand(std::size_t i) const { return i < size_ && items_[i].kind == Kind::operand; }
  bool is(std::size_t i, std::uint8_t code) const {
    return i < size_ && items_[i].kind == Kind::symbol && items_[i].symbol == code;
  }
  bool is_open(std::size_t i) const { return is(i, symbol::open) || is(i, symbol::open_bracket); }

  // Each step says how many items it would make one operand at i, or 0.
  std::size_t array_access(std::size_t i) const {
    if (items_[i].kind != Kind::array_name || !operand(i + 1)) return 0;
    return operand(i + 2) ? 3 : 2;  // two indices once both bracket pairs are gone
  }
  std::size_t unary_minus(std::size_t i) const {
    const bool after_value = i > 0 && (operand(i - 1) || is(i - 1, symbol::close));
    return is(i, symbol::minus) && operand(i + 1) && !after_value ? 2 : 0;
  }
  std::size_t power(std::size_t i) const { return binary(i, symbol::power, symbol::power); }
  std::size_t function(std::size_t i) const {
    return items_[i].kind == Kind::function && operand(i + 1) ? 2 : 0;
  }
  std::size_t product(std::size_t i) const { return binary(i, symbol::times, symbol::divide); }
  std::size_t sum(std::size_t i) const { return binary(i, symbol::plus, symbol::minus); }
  std::size_t binary(std::size_t i, std::uint8_t one, std::uint8_t other) const {
    const bool op = is(i + 1, one) || is(i + 1, other);
    return operand(i) && op && operand(i + 2) ? 3 : 0;
  }

  // Left to right over the window, staying in place after a replacement so that a run of the
  // same operator associates to the left.
  void sweep(Step step) {
    std::size_t i = window_start_;
    while (i < window_end_) {
      const std::size_t taken = (this->*step)(i);
      if (taken == 0) {
        ++i;
        continue;
      }
      items_[i].kind = Kind::operand;
      erase(i + 1, taken - 1);
      window_end_ -= taken - 1;
    }
  }

  // ( x ) becomes x, whatever x is: a stray operator inside is caught later.
  void remove_brackets(std::uint8_t open, std::uint8_t close) {
    const std::size_t start = window_start_;
    if (!is(start, open) || !is(start + 2, close)) return;
    erase(start + 2, 1);
    erase(start, 1);
  }

  void erase(std::size_t at, std::size_t count) {
    for (std::size_t i = at; i + count < size_; ++i) items_[i] = items_[i + count];
    size_ -= count;
  }

  std::array<Item, max_items> items_{};
  std::size_t size_ = 0;
  std::size_t window_start_ = 0;
  std::size_t window_end_ = 0;
  std::uint8_t stop_ = 0;  // the token code that ended the collection
};

}  // namespace

std::size_t check_expression(const TokenLine& tokens, std::size_t start, SyntaxCheck& check) {
  if (start >= tokens.size() || tokens[start].code == code::end) {
    check.fail(start, "expected an expression");
    return start;
  }
  ItemList items;
  const std::size_t after = items.collect(tokens, start, check);
  if (items.size() == 0) {
    check.fail(start, "expected an expression");
    return after;
  }
  // An earlier error anywhere in the line stops the reduction, as it stops the evaluator.
  while (items.size() >= 2 && check.errors == 0) {
    if (!items.reduce_once()) {
      const Blame blame = items.blamed();
      check.fail(blame.token, blame.reason);
    }
  }
  if (items.front().kind != Kind::operand) {
    check.fail(items.front().token, items.front().kind == Kind::function
                                        ? "expected a value after the function"
                                        : "expected a value");
  }
  return after;
}

}  // namespace korvand::language
