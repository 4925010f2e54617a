#pragma once
// Where a line of a document stands, told the way its user finds it: FILE:LINE:COLUMN in a text
// form (the text file's own line and column); in a document file the file, and the section, line
// and column in words ("part BALL, line 3, column 2"). Two groups of one name are told apart in a
// document file by their number among those of the name: BALL#2 is the second BALL.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/faults.h"
#include "documents/document_text.h"
#include "documents/documents.h"

namespace korvand::cli {

struct SourceDocument {
  std::filesystem::path path;
  documents::DocumentKind kind = documents::DocumentKind::object;
  std::vector<std::uint8_t> bytes;        // as a document file holds them
  std::optional<documents::TextMap> map;  // a text form's
};

// The document of a file ("-": a text form on standard input), a document file by its extension
// or else a text form. False with the fault (at its line and column in a text that cannot be
// read) when there is none; the second form gives the fault's whole line.
bool read_source(const std::filesystem::path& path, SourceDocument& source, Fault& fault);
bool read_source(const std::filesystem::path& path, SourceDocument& source, std::string& message);

struct LineRef {
  documents::SectionKind section = documents::SectionKind::action;
  std::size_t group = 0;   // the part or entry, for SectionKind::group
  std::size_t line = 0;    // from 0
  std::size_t column = 0;  // from 1; 0 when not known
};

// The place of a fault at a line: FILE, 16, 23 in a text form, FILE and "part BALL, line 2,
// column 21" in a document file; the message is left empty. groups are the document's parts or
// object entries.
Fault line_place(const SourceDocument& source, const std::vector<documents::DetailGroup>& groups,
                 const LineRef& at);

// " (part BALL)" after a reason in a text form, where the place does not name the section.
std::string section_note(const SourceDocument& source,
                         const std::vector<documents::DetailGroup>& groups, const LineRef& at);

// The place of a group's own line: line 5 of FILE in a text form, "object BALL" in a document
// file.
Fault group_place(const SourceDocument& source, const std::vector<documents::DetailGroup>& groups,
                  std::size_t group);

// The path as the user gave it when it exists; else the file of that name in any letter case.
std::filesystem::path find_document(const std::filesystem::path& given);

// "FILE: error: no such file", with the document file the user probably meant when there is one.
std::string missing_document_message(const std::filesystem::path& given);
Fault missing_document_fault(const std::filesystem::path& given);

}  // namespace korvand::cli
