#pragma once
// The animation a compile takes, read and checked as korvand check does: the document (a file,
// or a text form on standard input) and its objects, each from NAME.WBJ beside it or from its
// text form NAME.WBJ.txt where that is what the user edits.

#include <filesystem>
#include <vector>

#include "cli/commands.h"
#include "cli/document_places.h"
#include "documents/documents.h"
#include "runners/compile.h"

namespace korvand::cli {

struct AnimationInput {
  SourceDocument source;
  documents::AnimationDocument document;
  std::filesystem::path object_directory;  // "." for standard input
  runners::GivenObjects objects;           // the objects made from their text forms
};

// Every fault of the animation and of what the compile reads of its objects (their parts) told
// on stderr, and each object taken from its text form noted; false when a fault was told. The
// document is read once: standard input is read only here.
bool read_animation_input(const std::filesystem::path& path, AnimationInput& input);

// A warning for each global given with -D that no line the compile reads names (a misspelt name
// would otherwise do nothing without a word).
void warn_unnamed_globals(const AnimationInput& input,
                          const std::vector<GlobalDefinition>& globals);

}  // namespace korvand::cli
