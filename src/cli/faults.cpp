/*
 * Turns a Fault into a terminal line or a JSON object, and collects the faults of a run. While a
 * FaultReport is held, add only queues; otherwise it prints to stderr at once or, for JSON, keeps
 * the fault until json_text writes the array. release ends the hold, sorts the queue and sends it
 * through add again, so suggestions are split off and severities lowered at that point, not while
 * queued.
 */
#include "cli/faults.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>

#include "platform/cp437.h"

namespace korvand::cli {
namespace {

// fault_text writes this phrase and with_suggestion searches for it, so both must use the same
// spelling.
constexpr std::string_view did_you_mean = "; did you mean ";

}  // namespace

std::string shown(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t before = rest.size();
    const char32_t c = platform::next_utf8(rest);
    // U+FFFD counts as a sign of bytes that are not UTF-8, unless the text itself spells it EF BF
    // BD here; text.size() - before is where this character began. One bad sequence converts the
    // whole text, not just that character.
    if (c == 0xFFFD && !(before >= 3 && text.substr(text.size() - before, 3) == "\xEF\xBF\xBD")) {
      return platform::cp437_to_utf8(text);
    }
  }
  return std::string(text);
}

namespace {

std::string json_number(int value) {
  return value > 0 ? std::to_string(value) : std::string("null");
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string_view severity_word(Severity severity) {
  switch (severity) {
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
    case Severity::error:
      break;
  }
  return "error";
}

std::string fault_text(const Fault& fault) {
  std::string text = fault.file.empty() ? std::string("korvand") : shown(fault.file);
  if (fault.line > 0) {
    text += ":" + std::to_string(fault.line);
    if (fault.column > 0) text += ":" + std::to_string(fault.column);
  }
  text += ": " + std::string(severity_word(fault.severity)) + ": ";
  if (!fault.where.empty()) text += shown(fault.where) + ": ";
  text += shown(fault.message);
  if (!fault.suggestion.empty()) text += std::string(did_you_mean) + shown(fault.suggestion) + "?";
  return text;
}

Fault fault_in(std::string file, std::string message, Severity severity) {
  Fault fault;
  fault.file = std::move(file);
  fault.message = std::move(message);
  fault.severity = severity;
  return fault;
}

std::string error_text(std::string_view file, std::string_view message) {
  return fault_text(fault_in(std::string(file), std::string(message)));
}

std::string warning_text(std::string_view file, std::string_view message) {
  return fault_text(fault_in(std::string(file), std::string(message), Severity::warning));
}

// JSON has no field for where, so it goes in front of the message. A column without a line is
// written as null, as fault_text leaves it out too.
std::string fault_json(const Fault& fault) {
  const std::string message =
      fault.where.empty() ? fault.message : fault.where + ": " + fault.message;
  return "{\"file\": " + json_string(shown(fault.file)) + ", \"line\": " + json_number(fault.line) +
         ", \"column\": " + json_number(fault.line > 0 ? fault.column : 0) +
         ", \"severity\": " + json_string(severity_word(fault.severity)) +
         ", \"message\": " + json_string(shown(message)) + ", \"suggestion\": " +
         (fault.suggestion.empty() ? std::string("null") : json_string(shown(fault.suggestion))) +
         "}";
}

// In "bad; did you mean X?" the phrase is at 3 and 15 long, so the word starts at 18 and the
// question mark is at 19: X is the suggestion, and erasing 17 characters leaves "bad". Without the
// phrase or a question mark after it, the fault comes back unchanged.
Fault with_suggestion(Fault fault) {
  const std::size_t at = fault.message.rfind(did_you_mean);
  if (at == std::string::npos) return fault;
  const std::size_t word = at + did_you_mean.size();
  const std::size_t end = fault.message.find('?', word);
  if (end == std::string::npos) return fault;
  fault.suggestion = fault.message.substr(word, end - word);
  fault.message.erase(at, end + 1 - at);
  return fault;
}

}  // namespace korvand::cli

namespace korvand::cli {

void FaultReport::add(Fault fault) {
  if (held_) {
    held_faults_.push_back(std::move(fault));
    return;
  }
  if (json_) fault = with_suggestion(std::move(fault));
  if (warnings_ && fault.severity == Severity::error) fault.severity = Severity::warning;
  if (json_) {
    faults_.push_back(std::move(fault));
  } else {
    std::cerr << fault_text(fault) << "\n";
  }
}

void FaultReport::release(std::string_view file) {
  // Cleared before the loop below: add would otherwise push into the very vector being walked.
  held_ = false;
  // Faults of other files or without a line get INT_MAX and sort last; the stable sort keeps ties
  // in order of arrival. For file F, the faults F:9, G:2, F:3 come out as F:3, F:9, G:2.
  const auto order = [file](const Fault& fault) {
    return fault.file == file && fault.line > 0 ? fault.line : INT_MAX;
  };
  std::stable_sort(held_faults_.begin(), held_faults_.end(),
                   [&order](const Fault& a, const Fault& b) { return order(a) < order(b); });
  for (Fault& fault : held_faults_) add(std::move(fault));
  held_faults_.clear();
}

std::string FaultReport::json_text() const {
  if (faults_.empty()) return "[]\n";
  std::string text = "[\n";
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    text += "  " + fault_json(faults_[i]) + (i + 1 < faults_.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

}  // namespace korvand::cli
