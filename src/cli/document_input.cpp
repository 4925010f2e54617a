/*
 * Loads one object, animation or frame document from a path, either from a document file known by
 * its extension or from a text form that is first turned into the same bytes. The three public
 * readers pass their kind, file reader and decoder to one template, which does the checks and
 * picks the route. Failures come back as false with a short reason in error, without the file's
 * name.
 */
#include "cli/document_input.h"

#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/file_checks.h"
#include "documents/document_files.h"
#include "documents/document_text.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::DocumentKind;

constexpr std::size_t max_text_bytes = 64u << 20;

std::string_view kind_name(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::object:
      return "an object document (.WBJ)";
    case DocumentKind::animation:
      return "an animation document (.WNM)";
    case DocumentKind::frame:
      return "a frame document (.WVF)";
  }
  return "a document";
}

// The document bytes a text form describes, when it describes one of the wanted kind.
bool bytes_from_text(const fs::path& path, DocumentKind wanted, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
  const auto text = platform::read_file(path, max_text_bytes);
  if (!text) {
    error = "cannot be read";
    return false;
  }
  if (const auto other = not_a_document(path, *text)) {
    error = *other;
    return false;
  }
  DocumentKind kind{};
  documents::TextError fault;
  // The kind is an output of the parse, since a text form's file name does not settle it. That is
  // why the comparison with wanted can come only afterwards.
  if (!documents::document_from_text(
          std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), kind, bytes,
          fault)) {
    error = "line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column) +
            ": " + fault.message;
    return false;
  }
  if (kind != wanted) {
    error = "not " + std::string(kind_name(wanted));
    return false;
  }
  return true;
}

// ReadFile takes the path and Decode takes bytes; both fill document and error and return a bool,
// so one body serves the three document types.
template <typename Document, typename ReadFile, typename Decode>
bool read_document(const fs::path& path, DocumentKind wanted, Document& document,
                   std::string& error, ReadFile read_file, Decode decode) {
  if (const auto problem = unreadable(path)) {
    error = *problem;
    return false;
  }
  if (const auto kind = documents::document_kind(path)) {
    if (*kind != wanted) {
      error = "not " + std::string(kind_name(wanted));
      return false;
    }
    // These bytes serve the content check alone. When this read fails nothing is reported here:
    // read_file opens the path itself and gives its own error.
    if (const auto bytes = platform::read_file(path, max_text_bytes)) {
      if (const auto other = not_a_document(path, *bytes)) {
        error = *other;
        return false;
      }
    }
    return read_file(path, document, error);
  }
  std::vector<std::uint8_t> bytes;
  // The && keeps decode from running on bytes that were not filled, so error holds the reason of
  // the step that failed.
  return bytes_from_text(path, wanted, bytes, error) && decode(bytes, document, error);
}

}  // namespace

bool read_object_document(const fs::path& path, documents::ObjectDocument& document,
                          std::string& error) {
  return read_document(path, DocumentKind::object, document, error, documents::read_object_file,
                       documents::decode_object_file);
}

bool read_animation_document(const fs::path& path, documents::AnimationDocument& document,
                             std::string& error) {
  return read_document(path, DocumentKind::animation, document, error,
                       documents::read_animation_file, documents::decode_animation_file);
}

bool read_frame_document(const fs::path& path, documents::FrameDocument& document,
                         std::string& error) {
  return read_document(path, DocumentKind::frame, document, error, documents::read_frame_file,
                       documents::decode_frame_file);
}

bool is_text_form(const fs::path& path) {
  return !documents::document_kind(path).has_value();
}

std::string document_stem(const fs::path& path) {
  fs::path name = path.filename();
  // SPIN.WNM.txt loses .txt here and .WNM in stem(), giving SPIN; SPIN.WNM skips this step and
  // gives SPIN too.
  if (name.extension() == ".txt" || name.extension() == ".TXT") name.replace_extension();
  return name.stem().string();
}

}  // namespace korvand::cli
