#pragma once
// The documents' files on disk: a thin layer over the byte codec of documents.h. Saving writes a
// temporary file beside the old one and renames it over it, so a failed save keeps the old file.

#include <filesystem>
#include <string>
#include <string_view>

#include "documents/documents.h"

namespace korvand::documents {

inline constexpr std::string_view object_extension = "WBJ";
inline constexpr std::string_view animation_extension = "WNM";
inline constexpr std::string_view frame_extension = "WVF";

// name + "." + extension in directory, matching an existing file whatever its letter case.
std::filesystem::path document_path(const std::filesystem::path& directory, std::string_view name,
                                    std::string_view extension);

// The file an animation's object is read from: NAME.WBJ in directory, or its text form
// NAME.WBJ.txt where that is what the user edits: when there is no NAME.WBJ, or the text was
// saved after it. The names match exactly, as the compile opens them.
struct ObjectSource {
  std::filesystem::path path;  // empty when neither file is there
  bool text = false;           // path is the text form
  bool newer_text = false;     // ... and a NAME.WBJ is there too, older
};
ObjectSource find_object_source(const std::filesystem::path& directory, std::string_view name);

// Read the file at path into the document. False, with the document left as it was, when the
// file cannot be read or is refused (error says why, in a few words without the path).
bool read_object_file(const std::filesystem::path& path, ObjectDocument& document,
                      std::string& error);
bool read_animation_file(const std::filesystem::path& path, AnimationDocument& document,
                         std::string& error);
bool read_frame_file(const std::filesystem::path& path, FrameDocument& document,
                     std::string& error);

// Replace the file at path with the document's bytes; on failure the old file stays and error
// says why.
bool write_object_file(const std::filesystem::path& path, const ObjectDocument& document,
                       std::string& error);
bool write_animation_file(const std::filesystem::path& path, const AnimationDocument& document,
                          std::string& error);
bool write_frame_file(const std::filesystem::path& path, const FrameDocument& document,
                      std::string& error);

}  // namespace korvand::documents
