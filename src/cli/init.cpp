/*
 * Adds the init subcommand to the parser and returns it with the action that main runs after a
 * successful parse.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "startup/workspace.h"

namespace korvand::cli {

Subcommand add_init_command(CLI::App& parent) {
  struct Options {
    std::string directory = ".";
    bool force = false;
  };
  // The parser writes into these fields after this function has returned; the shared pointer
  // captured by the action keeps them alive.
  auto options = std::make_shared<Options>();
  auto* app = parent.add_subcommand(
      "init", "make a workspace: KORVAND.CFG, KORVAND.RGB, KORVAND.FNF and the help files");
  app->add_option("DIR", options->directory, "the workspace directory (default: .)");
  app->add_flag("--force", options->force, "overwrite existing files");
  return {app, [options] {
            std::string message;
            const int status = startup::init_workspace(options->directory, options->force, message);
            (status == 0 ? std::cout : std::cerr) << message << (message.empty() ? "" : "\n");
            return status;
          }};
}

}  // namespace korvand::cli
