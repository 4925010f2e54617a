#pragma once
// The documents the subcommands read: a .WBJ, .WNM or .WVF by its extension, and any other file
// as the text form of one (`korvand doc export`).

#include <filesystem>
#include <string>

#include "documents/documents.h"

namespace korvand::cli {

// False, with error saying why in a few words (the text's line first when it is the text that
// is wrong), when the file cannot be read or is not a document of that kind.
bool read_object_document(const std::filesystem::path& path, documents::ObjectDocument& document,
                          std::string& error);
bool read_animation_document(const std::filesystem::path& path,
                             documents::AnimationDocument& document, std::string& error);
bool read_frame_document(const std::filesystem::path& path, documents::FrameDocument& document,
                         std::string& error);

// True when the file is read as a text form: a document made from it cannot be saved back.
bool is_text_form(const std::filesystem::path& path);

// The document's name from its file name: "SPIN" for SPIN.WNM and for SPIN.WNM.txt.
std::string document_stem(const std::filesystem::path& path);

}  // namespace korvand::cli
