/*
 * Turns the parser's table of options and subcommands into plainly worded help, value checks and
 * answers to mistyped commands. PlainFormatter writes the help once use_plain_help has installed
 * it. The validators answer with an empty string to accept a value and with a phrase to refuse it.
 * The two lookups of command words walk down the same table from the root, one word at a time, and
 * share no_such_command for their reply.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <vector>

#include "language/syntax.h"

namespace korvand::cli {
namespace {

// The value an option takes by the name its declaration gives it ("FILE", "N"), without the
// type and check names the parser adds after a colon.
std::string value_name(const CLI::Option& option) {
  std::string name = option.get_type_name();
  // The cut comes before the comparisons, which match bare names only: "UINT:x" becomes "UINT" and
  // then "N". Without a colon, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find(':'));
  if (name == "TEXT") return "VALUE";
  if (name == "INT" || name == "UINT") return "N";
  if (name == "FLOAT") return "NUMBER";
  return name;
}

std::string option_list(const std::vector<CLI::Option*>& options) {
  std::string names;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Only the last name is joined with "or": three names read "a, b or c", two read "a or b", and
    // a single one stands alone.
    if (i > 0) names += i + 1 == options.size() ? " or " : ", ";
    names += options[i]->get_name();
  }
  return names;
}

class PlainFormatter : public CLI::Formatter {
 public:
  PlainFormatter() {
    label("SUBCOMMAND", "COMMAND");
    label("SUBCOMMANDS", "COMMANDS");
    label("Positionals", "Arguments");
  }

  // As the parser's own, but the groups of options one blank line apart: hidden options (no
  // group) leave no gap.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // Mode Sub asks for a subcommand shown inside its parent's help; the layout below is for a
    // command's own page.
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::string groups;
    for (const std::string& group : app->get_groups()) {
      if (group.empty() || group == hidden_group) continue;
      // Arguments without a dashed name are left to make_positionals, so a group holding nothing
      // else is empty here and gets no heading.
      const auto options = app->get_options([&](const CLI::Option* option) {
        return option->get_group() == group && option->nonpositional();
      });
      if (options.empty()) continue;
      groups += (groups.empty() ? "" : "\n") + make_group(group, false, options);
    }
    return make_description(app) + make_usage(app, name) + make_positionals(app) + groups +
           make_subcommands(app, mode) + "\n" + make_footer(app);
  }

  // One list, "Commands:", as the usage line names them.
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode) const override {
    std::string out;
    // An empty filter gives the subcommands that are defined; called with no argument at all,
    // get_subcommands would give only those already parsed.
    for (const CLI::App* sub : app->get_subcommands({})) {
      if (!sub->get_name().empty()) out += make_subcommand(sub);
    }
    return out.empty() ? out : "\nCommands:\n" + out;
  }

  std::string make_option_opts(const CLI::Option* option) const override {
    // A flag has an expected maximum of 0, and a positional is already shown by its name, so
    // neither gets a value name after it.
    if (option->get_positional() || option->get_expected_max() == 0) return {};
    return " " + value_name(*option);
  }

  // What an option cannot go with, or needs, said after its description.
  std::string make_option_desc(const CLI::Option* option) const override {
    std::string text = option->get_description();
    const auto& excluded = option->get_excludes();
    if (!excluded.empty()) {
      text += " (not with " + option_list({excluded.begin(), excluded.end()}) + ")";
    }
    // A need holds one way, unlike an exclusion, so only the option that declared it gets these
    // words.
    const auto& needed = option->get_needs();
    if (!needed.empty()) text += " (needs " + option_list({needed.begin(), needed.end()}) + ")";
    return text;
  }
};

std::string number_limits(int least, int most) {
  if (most < 0) return "a whole number of " + std::to_string(least) + " or more";
  return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
}

// The answer to a command word that app does not have; command is app's own words after
// "korvand" ("doc"), empty for the program itself.
std::string no_such_command(const CLI::App& app, const std::string& command,
                            const std::string& word) {
  const std::string prefix = command.empty() ? "" : command + " ";
  const auto subcommands = app.get_subcommands({});
  // Reached only from unknown_help_topic, because unknown_command lets the words after a command
  // without subcommands pass as arguments.
  if (subcommands.empty()) {
    return command + " has no command " + word + "; korvand " + command +
           " --help shows its options";
  }
  std::vector<std::string> names;
  for (const CLI::App* sub : subcommands) names.push_back(sub->get_name());
  // The views point into the strings of names, which must stay unchanged for as long as they are
  // used.
  const std::vector<std::string_view> candidates(names.begin(), names.end());
  const std::string_view nearest = language::nearest_word(word, candidates);
  std::string message = prefix + word + ": no such command";
  if (nearest.empty()) return message + "; the commands are " + command_names(app);
  return message + "; did you mean " + prefix + std::string(nearest) + "? The commands are " +
         command_names(app);
}

}  // namespace

// A subcommand copies its parent's formatter when it is added, so this must be called before the
// add_*_command functions, as main does.
void use_plain_help(CLI::App& app) {
  app.formatter(std::make_shared<PlainFormatter>());
}

CLI::Validator whole_number(int least, int most) {
  return CLI::Validator(
      [least, most](std::string& text) {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, failure] = std::from_chars(text.data(), end, value);
        // The stop == end test refuses trailing text such as "12x", and empty text already fails
        // in from_chars. Reading into a long long lets 3000000000 parse and then fail against
        // INT_MAX, so whatever passes fits an int.
        const bool fits = failure == std::errc{} && stop == end && value >= least &&
                          (most < 0 ? value <= INT_MAX : value <= most);
        return fits ? std::string() : number_limits(least, most) + ", not " + text;
      },
      "");
}

// The lambda holds its own copy of words, since the parser runs it after this call has returned.
// The comparison is exact, so case matters.
CLI::Validator one_of(std::vector<std::string> words) {
  return CLI::Validator(
      [words](std::string& text) {
        if (std::find(words.begin(), words.end(), text) != words.end()) return std::string();
        std::string told;
        for (std::size_t i = 0; i < words.size(); ++i) {
          if (i > 0) told += i + 1 == words.size() ? " or " : ", ";
          told += words[i];
        }
        return told + ", not " + text;
      },
      "");
}

void add_quiet_verbose(CLI::App* app, bool& quiet, bool& verbose, const std::string& quiet_text,
                       const std::string& verbose_text) {
  auto* q = app->add_flag("-q,--quiet", quiet, quiet_text);
  auto* v = app->add_flag("-v,--verbose", verbose, verbose_text);
  // The parser records an exclusion on both options, so one call is enough and each one's help
  // names the other.
  q->excludes(v);
}

std::string command_names(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  return names;
}

// Runs before app.parse and tells command words from options and their values, so that a misspelt
// command gets a reply of its own. nullopt leaves the judgement to the parse.
std::optional<std::string> unknown_command(const CLI::App& root, int argc,
                                           const char* const* argv) {
  const CLI::App* at = &root;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return std::nullopt;
    if (word.size() > 1 && word.front() == '-') {
      // An option that takes a value takes the next word with it, unless it holds it already.
      if (word.find('=') != std::string::npos) continue;
      // Looked up in the command reached so far, as each has its own options. In "--keys S init"
      // the S is skipped and init is the command word. An option not found here skips nothing and
      // is left to the parse.
      const CLI::Option* option = at->get_option_no_throw(word);
      if (option != nullptr && option->get_expected_max() != 0) ++i;
      continue;
    }
    // Words after a command without subcommands are its arguments, not misspelt commands.
    if (at->get_subcommands({}).empty()) return std::nullopt;
    const auto found =
        at->get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
    if (!found.empty()) {
      at = found.front();
      command += (command.empty() ? "" : " ") + word;
      continue;
    }
    // The word is the positional of a command that takes one beside its own commands.
    if (!at->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty()) {
      return std::nullopt;
    }
    return no_such_command(*at, command, word);
  }
  return std::nullopt;
}

std::optional<std::string> unknown_help_topic(const CLI::App& root,
                                              const std::vector<std::string>& words,
                                              const CLI::App*& topic, std::string& command) {
  // topic moves down as words match, even if a later one fails, but command is set only on
  // success. With no words, topic is the root and command its name alone.
  topic = &root;
  std::string words_so_far;
  for (const std::string& word : words) {
    const auto found =
        topic->get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
    if (found.empty()) return no_such_command(*topic, words_so_far, word);
    topic = found.front();
    words_so_far += (words_so_far.empty() ? "" : " ") + word;
  }
  command = root.get_name() + (words_so_far.empty() ? "" : " " + words_so_far);
  return std::nullopt;
}

}  // namespace korvand::cli
