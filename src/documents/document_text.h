#pragma once
// Documents as UTF-8 text and back, memory to memory: a readable, diff-friendly form of the
// three document files that turns back into the same file byte for byte.
//
//   korvand object document            first line: object, animation or frame
//   description: A cube                a fixed-width field: its text up to the terminator
//   part bytes: 41 00 42 ...           a field with bytes after its terminator, all of them
//   part: CUBE                         a section with a name, then its detail lines
//   | POINT 0,0,0                      a detail line, code page 437 as Unicode
//   |x 41 00 42                        a detail line holding a NUL, as hex
//   action:                            a section without a name
//   chart:                             the colour chart: 768 bytes as rows of rrggbb
//   = 000000 00002a ...
//   image:                             an object's stored display, its line data as hex rows
//   after:                             bytes past the end of the document, as hex rows
//   patch 1234: 4f 50                  bytes that differ from what the document codes to
//
// Blank lines and lines starting with "#" are ignored. A document without a chart gets the
// built-in colour chart.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvand::documents {

enum class DocumentKind { object, animation, frame };

// By the file's extension (.WBJ, .WNM, .WVF in any letter case).
std::optional<DocumentKind> document_kind(const std::filesystem::path& path);
std::string_view kind_extension(DocumentKind kind);

// The text of a document file's bytes; false with error when they are no document of the kind.
bool document_to_text(DocumentKind kind, std::span<const std::uint8_t> bytes, std::string& text,
                      std::string& error);

// Where the detail lines of a document read from text stand in that text, so that a message
// about a document line can point into the file the user edits. Lines count from 1.
struct TextLine {
  int line = 0;
  bool hex = false;  // written as "|x" and hex bytes
};
// Where a field's value begins: line and column from 1; line 0 when the text does not give it.
struct TextField {
  int line = 0;
  int column = 0;
};
// An animation's time details by their names in the text form.
inline constexpr std::string_view start_time_key = "start time";
inline constexpr std::string_view time_increment_key = "time increment";
inline constexpr std::string_view frames_key = "frames";

// Where a text cannot be read, and why.
struct TextError {
  int line = 0;    // from 1
  int column = 1;  // from 1, in characters
  std::string message;
};

struct TextMap {
  std::vector<int> group_lines;               // the "part:" or "object:" line of each group
  std::vector<std::vector<TextLine>> groups;  // the detail lines of each part or object entry
  std::vector<TextLine> action, camera, light, details;
  TextField start_time, time_increment, frame_count;  // an animation's time details
  TextField video;                                    // an animation's video name
  std::vector<TextField> group_names;                 // the name of each object entry
  int header_line = 1;
  std::vector<TextError> faults;  // read past: a repeated "NAME:" line, a missing "frames:" line
};

// The sections of a document that hold detail lines, by where they stand: a group is an object's
// part or an animation's entry, whose rules (language::Section) differ.
enum class SectionKind { group, action, camera, light, details };

struct TextPosition {
  int line = 0;
  int column = 0;  // from 1, in characters
};

// The text line and column of the character at `column` (from 1; 0 for the line's start) of
// detail line `line` (from 0) of a section; group is the part's or entry's index. Line 0 when the
// text holds no such line.
TextPosition text_position(const TextMap& map, SectionKind section, std::size_t group,
                           std::size_t line, std::size_t column);

// The file bytes a text describes, and its kind. False with the text's line and column and what
// is wrong there when it cannot be read or holds a fault read past (the first). The map, when
// given, is filled for a text that is read. A leading UTF-8 byte-order mark is passed over.
bool document_from_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        TextError& error, TextMap* map = nullptr);
// The same, but a text read past its faults (map.faults) is read: its bytes are what it describes
// with the first of each repeated line and the default of a missing one. False only for a text
// that cannot be read, with where and why.
bool read_document_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        TextError& error, TextMap& map);
bool document_from_text(std::string_view text, DocumentKind& kind, std::vector<std::uint8_t>& bytes,
                        int& error_line, std::string& error, TextMap* map = nullptr);

// The UTF-8 byte-order mark some editors put before a text.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace korvand::documents
