// The completion scripts of bash, zsh and fish, written from the parser's own table of commands
// and options: a command, an option or a value the program takes is completed because the
// program has it.

#include <string>
#include <vector>

#include "cli/option_table.h"
#include "environment/configuration_entries.h"

namespace korvand::cli {
namespace {

// What the word after an option, or a command's first positional, is completed from.
enum class Values { none, files, directories, words };

// The word list has a meaning only when kind is words. The default of files suits an option value;
// CommandEntry overrides it for positionals.
struct Completion {
  Values kind = Values::files;
  std::vector<std::string> words;
};

// The names are kept twice because the shells want them differently: bash and zsh match and offer
// them with their dashes, fish takes them bare after -s and -l. The value completion counts only
// when takes_value is set.
struct OptionEntry {
  std::vector<std::string> names;  // "-o", "--output"
  std::vector<std::string> short_names, long_names;
  bool takes_value = false;
  Completion value;
  std::string description;
};

// A node of the command tree, which owns its subcommands by value. The path is the full chain of
// command words joined by single spaces, so the writers get a command's own word back by cutting
// at the last space.
struct CommandEntry {
  std::string path;  // "" for the program itself, "doc export" for a command in a command
  std::string description;
  std::vector<CommandEntry> commands;
  std::vector<OptionEntry> options;
  // Starts as none, so a command without a positional offers nothing rather than files.
  Completion positional{Values::none, {}};
};

// The first sentence's first clause: enough for a line beside the name.
std::string short_description(std::string text) {
  // The marks are tried in this order on text that earlier ones may have cut already: "Write it
  // (as PNG); be quiet" loses "; be quiet" first and " (as PNG)" next, leaving "Write it". A mark
  // at position 0 is ignored, or the description would become empty.
  for (const std::string_view end : {"; ", " (", ": "}) {
    const std::size_t at = text.find(end);
    if (at != std::string::npos && at > 0) text.resize(at);
  }
  return text;
}

// The empty filter matters: it asks CLI11 for the subcommands the program defines, while a call
// without an argument gives the ones found on the parsed command line.
std::vector<std::string> subcommand_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

// By the name the help gives the value: a file unless the name says otherwise.
Completion completion_of(const std::string& name, const CLI::App& root) {
  if (name == "DIR") return {Values::directories, {}};
  if (name == "SHELL") return {Values::words, {"bash", "zsh", "fish"}};
  if (name == "FORMAT") return {Values::words, {"text", "json"}};
  // Taken from the root, not from the command being described, so the offer is the top-level
  // commands wherever the option or positional stands.
  if (name == "COMMAND") return {Values::words, subcommand_names(root)};
  if (name == "NAME") {
    Completion keys{Values::words, {}};
    for (const auto& entry : environment::configuration_entries) {
      keys.words.emplace_back(entry.key);
    }
    return keys;
  }
  // Values the user has to make up. They complete to nothing, since file names would only mislead
  // there.
  for (const std::string_view plain :
       {"N", "K", "RATE", "A-B", "NAME=VALUE", "TIME", "VALUE", "NUMBER"}) {
    if (name == plain) return {Values::none, {}};
  }
  return {Values::files, {}};
}

// CLI11 appends a validator's description to the type name after a colon, so "FORMAT:{text,json}"
// has to be cut to "FORMAT" before completion_of compares it. Without a colon find returns npos
// and substr keeps the whole name.
std::string value_name_of(const CLI::Option& option) {
  std::string name = option.get_type_name();
  return name.substr(0, name.find(':'));
}

// Calls itself for each subcommand with a longer path and the same root. The result holds copies
// of the texts and no pointers into the parser.
CommandEntry describe_command(const CLI::App& app, const CLI::App& root, const std::string& path) {
  CommandEntry entry;
  entry.path = path;
  entry.description = short_description(app.get_description());
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hides an option whose group is empty; hidden_group is passed over in the same way, so
    // neither kind reaches a script.
    if (option->get_group().empty() || option->get_group() == hidden_group) continue;
    if (option->get_positional()) {
      // The first positional that completes to something is kept. One that gives none leaves the
      // entry as it was, so the next positional may still fill it; after that, later ones are
      // ignored.
      if (entry.positional.kind == Values::none && entry.positional.words.empty()) {
        entry.positional = completion_of(option->get_name(), root);
      }
      continue;
    }
    OptionEntry o;
    for (const std::string& name : option->get_snames()) {
      o.short_names.push_back(name);
      o.names.push_back("-" + name);
    }
    for (const std::string& name : option->get_lnames()) {
      o.long_names.push_back(name);
      o.names.push_back("--" + name);
    }
    // A flag expects no value, so its maximum is 0 and the word after it is completed as an
    // ordinary argument.
    o.takes_value = option->get_expected_max() != 0;
    if (o.takes_value) o.value = completion_of(value_name_of(*option), root);
    o.description = short_description(option->get_description());
    entry.options.push_back(std::move(o));
  }
  for (const CLI::App* sub : app.get_subcommands({})) {
    // The root has the empty path, so its child is "doc" and not " doc"; one level down the path
    // becomes "doc export".
    entry.commands.push_back(describe_command(
        *sub, root, path.empty() ? sub->get_name() : path + " " + sub->get_name()));
  }
  return entry;
}

// Flattens the tree, a command before its subcommands. The pointers lead into the vectors of top,
// so top must outlive the result and must not be changed while it is used.
std::vector<const CommandEntry*> all_commands(const CommandEntry& top) {
  std::vector<const CommandEntry*> result = {&top};
  for (const CommandEntry& sub : top.commands) {
    const auto below = all_commands(sub);
    result.insert(result.end(), below.begin(), below.end());
  }
  return result;
}

// Single quotes for bash and zsh.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added and the string opened again: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Adds no quoting and puts one space between words. The shells split the result at spaces again,
// so a word must not contain one.
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The case patterns that follow the command words: "'doc:export'" for doc export.
std::string command_word_patterns(const std::vector<const CommandEntry*>& commands) {
  std::string patterns;
  for (const CommandEntry* command : commands) {
    if (command->path.empty()) continue;
    // Splits the path at its last space: "doc export" has it at 3, giving parent "doc" and word
    // "export", while "compile" has none and gives ":compile" with an empty parent. The scripts
    // compare this with the command reached so far, a colon and the next word.
    const std::size_t space = command->path.rfind(' ');
    const std::string parent = space == std::string::npos ? "" : command->path.substr(0, space);
    const std::string word =
        space == std::string::npos ? command->path : command->path.substr(space + 1);
    patterns += (patterns.empty() ? "" : "|") + quoted(parent + ":" + word);
  }
  return patterns;
}

// The patterns "'compile:-o'|'compile:--output'" of the options of each value kind.
std::string value_patterns(const std::vector<const CommandEntry*>& commands, Values kind,
                           const std::vector<std::string>* words = nullptr) {
  std::string patterns;
  for (const CommandEntry* command : commands) {
    for (const OptionEntry& option : command->options) {
      if (!option.takes_value || option.value.kind != kind) continue;
      // Without a list, options of the kind match whatever their words; with one, only those that
      // complete from exactly that list.
      if (words != nullptr && option.value.words != *words) continue;
      for (const std::string& name : option.names) {
        // The path is part of the pattern because the same option name may take different values
        // in two commands. The result stays empty when nothing matched, which callers test, since
        // a case branch without a pattern is a syntax error.
        patterns += (patterns.empty() ? "" : "|") + quoted(command->path + ":" + name);
      }
    }
  }
  return patterns;
}

// The distinct word lists that option values complete from.
std::vector<std::vector<std::string>> value_word_lists(
    const std::vector<const CommandEntry*>& commands) {
  std::vector<std::vector<std::string>> lists;
  for (const CommandEntry* command : commands) {
    for (const OptionEntry& option : command->options) {
      if (!option.takes_value || option.value.kind != Values::words) continue;
      // Options that share a list share one branch of the script, so equal lists are kept once, in
      // the order they are first met.
      bool known = false;
      for (const auto& list : lists) known = known || list == option.value.words;
      if (!known) lists.push_back(option.value.words);
    }
  }
  return lists;
}

// The script finds the command typed so far, then tries three questions in order: is the word the
// value of the option before it, does it start an option, or is it an argument of the command. The
// value comes first so that one beginning with a dash is not taken for an option.
std::string bash_script(const CommandEntry& top) {
  const auto commands = all_commands(top);
  // For "korvand doc export" the loop sees ":doc" and sets at to "doc", then sees "doc:export" and
  // sets it to "doc export". Words that match no pattern, such as options and file names, leave it
  // alone.
  std::string s =
      "# bash completion for korvand and korvand-sf, written by korvand --completion bash from\n"
      "# the program's own table of commands and options.\n"
      "_korvand() {\n"
      "    local cur=${COMP_WORDS[COMP_CWORD]} prev= at= i\n"
      "    (( COMP_CWORD > 1 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "    for (( i = 1; i < COMP_CWORD; i++ )); do\n"
      "        case \"$at:${COMP_WORDS[i]}\" in\n"
      "            " +
      command_word_patterns(commands) +
      ") at=${at:+$at }${COMP_WORDS[i]} ;;\n"
      "        esac\n"
      "    done\n"
      "    case \"$at:$prev\" in\n";
  // Returning with COMPREPLY empty is enough here: the script is registered with -o default, so
  // bash falls back to its own file completion.
  if (const auto p = value_patterns(commands, Values::files); !p.empty()) {
    s += "        " + p + ") return 0 ;;\n";
  }
  if (const auto p = value_patterns(commands, Values::directories); !p.empty()) {
    s += "        " + p +
         ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")); return 0 ;;\n";
  }
  // No test for an empty pattern is needed: each list comes from at least one option that
  // value_patterns will find again.
  for (const auto& list : value_word_lists(commands)) {
    s += "        " + value_patterns(commands, Values::words, &list) +
         ") COMPREPLY=($(compgen -W " + quoted(joined(list)) + " -- \"$cur\")); return 0 ;;\n";
  }
  // The default has to be switched off, or the empty reply would bring up file names.
  if (const auto p = value_patterns(commands, Values::none); !p.empty()) {
    s += "        " + p + ") compopt +o default 2>/dev/null; return 0 ;;\n";
  }
  s += "    esac\n"
       "    if [[ $cur == -* ]]; then\n"
       "        compopt +o default 2>/dev/null\n"
       "        case \"$at\" in\n";
  for (const CommandEntry* command : commands) {
    std::vector<std::string> names;
    for (const OptionEntry& option : command->options) {
      names.insert(names.end(), option.names.begin(), option.names.end());
    }
    s += "            " + quoted(command->path) + ") COMPREPLY=($(compgen -W " +
         quoted(joined(names)) + " -- \"$cur\")) ;;\n";
  }
  s += "        esac\n"
       "        return 0\n"
       "    fi\n"
       "    case \"$at\" in\n";
  for (const CommandEntry* command : commands) {
    std::string action;
    // Subcommands win over a positional: a command that has both offers only the names of its
    // subcommands.
    if (!command->commands.empty()) {
      std::vector<std::string> names;
      for (const CommandEntry& sub : command->commands) {
        // For a top-level command rfind gives npos, and npos + 1 wraps to 0, so the whole path is
        // taken; "doc export" gives "export".
        names.push_back(sub.path.substr(sub.path.rfind(' ') + 1));
      }
      action = "compopt +o default 2>/dev/null; COMPREPLY=($(compgen -W " + quoted(joined(names)) +
               " -- \"$cur\"))";
    } else if (command->positional.kind == Values::directories) {
      action = "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
    } else if (command->positional.kind == Values::words) {
      action = "compopt +o default 2>/dev/null; COMPREPLY=($(compgen -W " +
               quoted(joined(command->positional.words)) + " -- \"$cur\"))";
    } else if (command->positional.kind == Values::none) {
      action = "compopt +o default 2>/dev/null";
    } else {
      continue;  // files: the shell's own completion
    }
    s += "        " + quoted(command->path) + ") " + action + " ;;\n";
  }
  s += "    esac\n"
       "    return 0\n"
       "}\n"
       "complete -o default -F _korvand korvand korvand-sf\n";
  return s;
}

// Builds one entry for _describe, which takes the text before the first unescaped colon as the
// name. Colons in the name are therefore escaped, while those in the description can stay.
std::string zsh_item(const std::string& name, const std::string& description) {
  std::string escaped;
  for (const char c : name) escaped += c == ':' ? std::string("\\:") : std::string(1, c);
  return quoted(escaped + ":" + description);
}

// Follows the same order as the bash script, but zsh counts words from 1 with the program's name
// first, so the loop starts at 2. Nothing falls back to file names by itself here, so each kind
// calls its own completion function.
std::string zsh_script(const CommandEntry& top) {
  const auto commands = all_commands(top);
  std::string s =
      "#compdef korvand korvand-sf\n"
      "# zsh completion for korvand and korvand-sf, written by korvand --completion zsh from the\n"
      "# program's own table of commands and options.\n"
      "_korvand() {\n"
      "    local at= i cur=${words[CURRENT]} prev=${words[CURRENT-1]}\n"
      "    local -a items\n"
      "    for (( i = 2; i < CURRENT; i++ )); do\n"
      "        case \"$at:${words[i]}\" in\n"
      "            (" +
      command_word_patterns(commands) +
      ") at=${at:+$at }${words[i]} ;;\n"
      "        esac\n"
      "    done\n"
      "    case \"$at:$prev\" in\n";
  if (const auto p = value_patterns(commands, Values::files); !p.empty()) {
    s += "        (" + p + ") _files; return ;;\n";
  }
  if (const auto p = value_patterns(commands, Values::directories); !p.empty()) {
    s += "        (" + p + ") _directories; return ;;\n";
  }
  for (const auto& list : value_word_lists(commands)) {
    // The words are written unquoted, so they have to be plain ones without spaces or characters
    // special to the shell.
    s += "        (" + value_patterns(commands, Values::words, &list) + ") compadd -- " +
         joined(list) + "; return ;;\n";
  }
  // _message shows its text and adds no match, so the user learns that a value is due.
  if (const auto p = value_patterns(commands, Values::none); !p.empty()) {
    s += "        (" + p + ") _message 'a value'; return ;;\n";
  }
  s += "    esac\n"
       "    if [[ $cur == -* ]]; then\n"
       "        case \"$at\" in\n";
  for (const CommandEntry* command : commands) {
    std::string items;
    for (const OptionEntry& option : command->options) {
      for (const std::string& name : option.names) {
        // Each spelling becomes an item of its own with the same description, so both "-o" and
        // "--output" can be matched.
        items += " " + zsh_item(name, option.description);
      }
    }
    s += "            (" + quoted(command->path) + ") items=(" + items + " ) ;;\n";
  }
  s += "        esac\n"
       "        _describe -t options option items\n"
       "        return\n"
       "    fi\n"
       "    case \"$at\" in\n";
  for (const CommandEntry* command : commands) {
    std::string action;
    if (!command->commands.empty()) {
      std::string items;
      for (const CommandEntry& sub : command->commands) {
        items += " " + zsh_item(sub.path.substr(sub.path.rfind(' ') + 1), sub.description);
      }
      action = "items=(" + items + " ); _describe -t commands command items";
    } else if (command->positional.kind == Values::directories) {
      action = "_directories";
    } else if (command->positional.kind == Values::words) {
      action = "compadd -- " + joined(command->positional.words);
    } else if (command->positional.kind == Values::none) {
      action = "_message 'no more arguments'";
    } else {
      action = "_files";
    }
    s += "        (" + quoted(command->path) + ") " + action + " ;;\n";
  }
  // When zsh autoloads the file, its text runs as the body of _korvand, so the function just
  // defined must be called at once to answer the first request. When the file is sourced instead,
  // it registers the function with compdef.
  s += "    esac\n"
       "}\n"
       "if [[ $funcstack[1] == _korvand ]]; then _korvand \"$@\"; else compdef _korvand korvand "
       "korvand-sf; fi\n";
  return s;
}

// Single quotes for fish, which escapes with a backslash inside them.
std::string fish_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    // Inside fish's single quotes the backslash escapes only a quote and itself, so these two
    // characters are the ones to mark: it's becomes 'it\'s'.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// Differs in form from the other two: instead of one function that decides, it writes a list of
// complete lines, each with a condition on the command typed so far.
std::string fish_script(const CommandEntry& top) {
  const auto commands = all_commands(top);
  std::string cases;
  for (const CommandEntry* command : commands) {
    if (command->path.empty()) continue;
    const std::size_t space = command->path.rfind(' ');
    const std::string parent = space == std::string::npos ? "" : command->path.substr(0, space);
    const std::string word =
        space == std::string::npos ? command->path : command->path.substr(space + 1);
    // The same parent and word pairs as in command_word_patterns, but separated by spaces, which
    // is how a fish case takes several patterns.
    cases += " " + fish_quoted(parent + ":" + word);
  }
  // The first token is the program, so the loop starts at the second. The trim removes the space
  // that the first command word would otherwise get from the empty start. The -f at the end turns
  // file names off in general, so lines that want them must ask with -F.
  std::string s =
      "# fish completion for korvand and korvand-sf, written by korvand --completion fish from\n"
      "# the program's own table of commands and options.\n"
      "function __korvand_at --description 'Whether the korvand command typed so far is argv'\n"
      "    set -l at ''\n"
      "    set -l tokens (commandline -opc)\n"
      "    for word in $tokens[2..-1]\n"
      "        switch \"$at:$word\"\n"
      "            case" +
      cases +
      "\n"
      "                set at (string trim -- \"$at $word\")\n"
      "        end\n"
      "    end\n"
      "    test \"$at\" = \"$argv\"\n"
      "end\n"
      "for command in korvand korvand-sf\n"
      "    complete -c $command -f\n";
  for (const CommandEntry* command : commands) {
    // Quoted twice because -n takes a command as a string, which fish parses again. The inner
    // quotes keep "doc export" one argument and let the empty path of the program itself arrive as
    // an empty argument.
    const std::string at = " -n " + fish_quoted("__korvand_at " + fish_quoted(command->path));
    for (const CommandEntry& sub : command->commands) {
      s += "    complete -c $command" + at + " -a " +
           fish_quoted(sub.path.substr(sub.path.rfind(' ') + 1)) + " -d " +
           fish_quoted(sub.description) + "\n";
    }
    for (const OptionEntry& option : command->options) {
      std::string line = "    complete -c $command" + at;
      for (const std::string& name : option.short_names) line += " -s " + name;
      for (const std::string& name : option.long_names) line += " -l " + name;
      // -r makes the value required and -x does the same without file names. Files therefore need
      // -r with -F, and a free value gets -x with nothing to offer.
      if (option.takes_value) {
        switch (option.value.kind) {
          case Values::files:
            line += " -r -F";
            break;
          case Values::directories:
            line += " -x -a '(__fish_complete_directories)'";
            break;
          case Values::words:
            line += " -x -a " + fish_quoted(joined(option.value.words));
            break;
          case Values::none:
            line += " -x";
            break;
        }
      }
      s += line + " -d " + fish_quoted(option.description) + "\n";
    }
    // As in the other scripts, a command with subcommands offers no positional.
    if (!command->commands.empty()) continue;
    switch (command->positional.kind) {
      case Values::files:
        s += "    complete -c $command" + at + " -F\n";
        break;
      case Values::directories:
        s += "    complete -c $command" + at + " -x -a '(__fish_complete_directories)'\n";
        break;
      case Values::words:
        s += "    complete -c $command" + at + " -x -a " +
             fish_quoted(joined(command->positional.words)) + "\n";
        break;
      // Nothing to write: the general -f already keeps file names away.
      case Values::none:
        break;
    }
  }
  return s + "end\n";
}

}  // namespace

// The shell's name must match exactly; another one gives nullopt, which leaves the message to the
// caller. The table lives in top until the script is returned, as the writers work with pointers
// into it.
std::optional<std::string> completion_script(const CLI::App& root, std::string_view shell) {
  const CommandEntry top = describe_command(root, root, "");
  if (shell == "bash") return bash_script(top);
  if (shell == "zsh") return zsh_script(top);
  if (shell == "fish") return fish_script(top);
  return std::nullopt;
}

}  // namespace korvand::cli
