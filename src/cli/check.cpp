// korvand check FILE...: the documents' checks, and every faulty detail line with where and why.

#include <functional>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/file_checks.h"
#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/document_text.h"
#include "language/syntax.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::DetailText;
using documents::DocumentKind;
using LineCheck = std::function<language::LineVerdict(std::string&)>;

constexpr std::size_t max_input_bytes = 64u << 20;

// Reports each faulty line of a section and leaves it blank, so that the document checks that
// follow find only what is wrong beyond single lines.
bool check_section(const std::string& file, const std::string& section, DetailText& lines,
                   const LineCheck& check) {
  bool clean = true;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string text = lines[k];
    const language::LineVerdict verdict = check(text);
    if (verdict.errors == 0) continue;
    clean = false;
    std::cerr << file << ":" << platform::cp437_to_utf8(section) << ":" << k + 1 << ":";
    if (verdict.first_fault.column > 0) std::cerr << verdict.first_fault.column << ":";
    const std::string_view reason =
        verdict.first_fault.reason.empty() ? "syntax error" : verdict.first_fault.reason;
    std::cerr << " " << platform::cp437_to_utf8(reason) << "\n";
    lines[k].clear();
  }
  return clean;
}

LineCheck line_check(language::LineVerdict (*check)(std::string&, platform::BreakChannel*)) {
  return [check](std::string& text) { return check(text, nullptr); };
}

// The groups before the first divider: the ones a run takes.
template <typename Visit>
void each_group(std::vector<documents::DetailGroup>& groups, const Visit& visit) {
  for (auto& group : groups) {
    if (documents::is_divider(group)) break;
    visit(group);
  }
}

bool report_finding(const std::string& file, const documents::DocumentCheck& finding) {
  if (finding.code == 0) return true;
  std::cerr << file << ": " << platform::cp437_to_utf8(finding.message) << "\n";
  return false;
}

bool check_object(const std::string& file, documents::ObjectDocument& document) {
  bool clean = true;
  each_group(document.parts, [&](documents::DetailGroup& part) {
    clean &= check_section(file, documents::field_text(part.name), part.lines,
                           line_check(language::check_object_part_line));
  });
  clean &=
      check_section(file, "action", document.action_lines, line_check(language::check_action_line));
  clean &=
      check_section(file, "camera", document.camera_lines, line_check(language::check_camera_line));
  clean &=
      check_section(file, "light", document.light_lines, line_check(language::check_light_line));
  return report_finding(file, documents::check_object_document(document)) && clean;
}

bool check_animation(const std::string& file, documents::AnimationDocument& document,
                     const fs::path& object_directory) {
  bool clean = true;
  each_group(document.objects, [&](documents::DetailGroup& entry) {
    clean &= check_section(file, documents::field_text(entry.name), entry.lines,
                           line_check(language::check_action_line));
  });
  clean &=
      check_section(file, "camera", document.camera_lines, line_check(language::check_camera_line));
  clean &=
      check_section(file, "light", document.light_lines, line_check(language::check_light_line));
  return report_finding(file, documents::check_animation_document(document, object_directory)) &&
         clean;
}

bool check_frame(const std::string& file, documents::FrameDocument& document) {
  return check_section(file, "details", document.lines, line_check(language::check_frame_line));
}

bool check_bytes(const std::string& file, DocumentKind kind, std::span<const std::uint8_t> bytes,
                 const fs::path& directory) {
  std::string error;
  switch (kind) {
    case DocumentKind::object: {
      documents::ObjectDocument document;
      if (!documents::decode_object_file(bytes, document, error)) break;
      return check_object(file, document);
    }
    case DocumentKind::animation: {
      documents::AnimationDocument document;
      if (!documents::decode_animation_file(bytes, document, error)) break;
      return check_animation(file, document, directory);
    }
    case DocumentKind::frame: {
      documents::FrameDocument document;
      if (!documents::decode_frame_file(bytes, document, error)) break;
      return check_frame(file, document);
    }
  }
  std::cerr << file << ": " << error << "\n";
  return false;
}

// A document file by its extension; anything else is taken for the text form.
bool check_file(const fs::path& path) {
  const std::string file = path.string();
  if (const auto problem = unreadable(path)) {
    std::cerr << file << ": " << *problem << "\n";
    return false;
  }
  const auto bytes = platform::read_file(path, max_input_bytes);
  if (!bytes) {
    std::cerr << file << ": cannot be read\n";
    return false;
  }
  fs::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  if (const auto kind = documents::document_kind(path)) {
    return check_bytes(file, *kind, *bytes, directory);
  }
  DocumentKind kind{};
  std::vector<std::uint8_t> document;
  int line = 0;
  std::string error;
  if (!documents::document_from_text(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), kind,
          document, line, error)) {
    std::cerr << file << ":" << line << ": " << error << "\n";
    return false;
  }
  return check_bytes(file, kind, document, directory);
}

}  // namespace

int run_check(const std::vector<std::string>& files) {
  bool clean = true;
  for (const auto& file : files) clean &= check_file(file);
  return clean ? exit_success : exit_failure;
}

}  // namespace korvand::cli
