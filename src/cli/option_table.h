#pragma once
// The command line's option table as people and shells read it: help that names an option's value
// and says its limits in words (never the parser's type and constraint tags), values checked in
// words, a mistyped command answered with the commands there are, and the completion scripts of
// bash, zsh and fish made from the same table, so that none of them can fall behind the options.
// Like commands.cpp and main.cpp, the only files that see the parser.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvand::cli {

// The group of options that help and completion leave out (the parser's own hidden group would
// leave the option nameless in its messages).
inline constexpr const char* hidden_group = "Hidden";

// The help format of app and of every subcommand added to it afterwards.
void use_plain_help(CLI::App& app);

// A whole number from least to most (most below 0: no upper limit), refused in words: "a whole
// number of 1 or more, not abc".
CLI::Validator whole_number(int least, int most = -1);

// One of words, refused in words: "text or json, not xml".
CLI::Validator one_of(std::vector<std::string> words);

// -q and -v, of which one at most may be given; the texts say what each does for this command.
void add_quiet_verbose(CLI::App* app, bool& quiet, bool& verbose, const std::string& quiet_text,
                       const std::string& verbose_text);

// The names of app's subcommands, "init, check, ...".
std::string command_names(const CLI::App& app);

// For a command line whose command is misspelt ("korvand compil X"), what to say: the word, the
// nearest command's name and the commands there are. Nothing when every command word is known.
std::optional<std::string> unknown_command(const CLI::App& root, int argc, const char* const* argv);

// For korvand help WORD...: the command the words name (topic, and its name in command), or
// what to say when one of them is no command there.
std::optional<std::string> unknown_help_topic(const CLI::App& root,
                                              const std::vector<std::string>& words,
                                              const CLI::App*& topic, std::string& command);

// The completion script of shell ("bash", "zsh" or "fish") for the program root describes;
// nothing for another shell.
std::optional<std::string> completion_script(const CLI::App& root, std::string_view shell);

}  // namespace korvand::cli
