// Arbitrary bytes both ways through the text form of documents. As a file of each kind: a file
// that reads as a document must come back from its text byte for byte. As a text: one that reads
// must give file bytes whose own text reads back to the same bytes and is written the same again,
// and one that does not must name a line of the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_text.h"

namespace {

namespace documents = korvand::documents;
using documents::DocumentKind;
using Bytes = std::vector<std::uint8_t>;

void check(bool condition) {
  if (!condition) std::abort();
}

int line_count(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The text of the file's bytes reads back to those bytes; false when they are no document.
bool round_trip(DocumentKind kind, std::span<const std::uint8_t> bytes, std::string& text) {
  std::string error;
  if (!documents::document_to_text(kind, bytes, text, error)) {
    check(!error.empty());
    return false;
  }
  DocumentKind read_kind = DocumentKind::frame;
  Bytes read;
  int error_line = 0;
  check(documents::document_from_text(text, read_kind, read, error_line, error));
  check(read_kind == kind);
  check(read.size() == bytes.size() && std::equal(read.begin(), read.end(), bytes.begin()));
  return true;
}

void fuzz_file(std::span<const std::uint8_t> bytes) {
  for (const DocumentKind kind :
       {DocumentKind::object, DocumentKind::animation, DocumentKind::frame}) {
    std::string text;
    round_trip(kind, bytes, text);
  }
}

void fuzz_text(std::string_view text) {
  DocumentKind kind = DocumentKind::frame;
  Bytes bytes;
  int error_line = 0;
  std::string error;
  if (!documents::document_from_text(text, kind, bytes, error_line, error)) {
    check(!error.empty());
    check(error_line >= 1 && error_line <= line_count(text) + 1);
    return;
  }
  std::string written;
  check(round_trip(kind, bytes, written));
  std::string again;
  check(documents::document_to_text(kind, bytes, again, error) && again == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_file({data, size});
  fuzz_text({reinterpret_cast<const char*>(data), size});
  return 0;
}
