// Arbitrary text as a key script. A script that parses must give the same commands when written
// out again one command a line, keys as raw codes; one that does not must name one of its lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/headless/headless_machine.h"

namespace {

namespace headless = korvand::platform::headless;
using headless::Command;

void check(bool condition) {
  if (!condition) std::abort();
}

// Writes a command in the syntax that parse_key_script reads. A new kind needs a case here and in
// same, or the round trip below cannot cover it.
std::string command_line(const Command& command) {
  switch (command.kind) {
    case Command::Kind::key:
      // One number carries either half of a stroke: character 65 is written as "key 65", while
      // character 0 with scan 72 becomes 256 + 72, "key 328". The scan of a stroke that has a
      // character is not written, yet same compares it, so the parser must arrive at the same scan
      // from the character code alone.
      return "key " + std::to_string(command.stroke.character != 0 ? command.stroke.character
                                                                   : 256 + command.stroke.scan);
    case Command::Kind::ctrl:
      return command.held ? "ctrl down" : "ctrl up";
    case Command::Kind::mouse:
      return "mouse " + std::to_string(command.motion.horizontal) + " " +
             std::to_string(command.motion.vertical);
    case Command::Kind::click:
      return command.button == korvand::platform::MouseButton::left ? "click left" : "click right";
    case Command::Kind::button:
      return std::string(command.held ? "press " : "release ") +
             (command.button == korvand::platform::MouseButton::left ? "left" : "right");
    case Command::Kind::wait:
      return "wait " + std::to_string(command.ms);
    case Command::Kind::snap:
      return "snap " + command.name;
  }
  // Reached only by a kind that has no case above.
  return {};
}

// Compares only the fields that the kind uses, so leftover values in the others cannot make two
// equal commands differ.
bool same(const Command& a, const Command& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Command::Kind::key:
      return a.stroke.character == b.stroke.character && a.stroke.scan == b.stroke.scan;
    case Command::Kind::ctrl:
      return a.held == b.held;
    case Command::Kind::mouse:
      return a.motion.horizontal == b.motion.horizontal && a.motion.vertical == b.motion.vertical;
    case Command::Kind::click:
      return a.button == b.button;
    case Command::Kind::button:
      return a.button == b.button && a.held == b.held;
    case Command::Kind::wait:
      return a.ms == b.ms;
    case Command::Kind::snap:
      return a.name == b.name;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<headless::Script> script = headless::parse_key_script(text, error);
  if (!script) {
    check(error.starts_with("line "));
    const int line = std::atoi(error.c_str() + 5);
    check(line >= 1 && line <= static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
    return 0;
  }
  for (const Command& command : script->commands) {
    if (command.kind == Command::Kind::snap) {
      // Without a slash the name stays a single path component.
      check(!command.name.empty() && command.name.find('/') == std::string::npos);
    }
  }

  std::string written;
  // The last command gets a newline too, and a script without commands gives an empty text.
  // Neither may add a command or an error when parsed again.
  for (const Command& command : script->commands) written += command_line(command) + "\n";
  std::string again_error;
  const std::optional<headless::Script> again = headless::parse_key_script(written, again_error);
  // The counts must agree before the loop, which uses one index for both scripts.
  check(again.has_value() && again->commands.size() == script->commands.size());
  for (std::size_t i = 0; i < again->commands.size(); ++i) {
    check(same(again->commands[i], script->commands[i]));
  }
  return 0;
}
