// korvand check FILE...: the documents' checks, and every faulty detail line with where and why.
// An animation's check takes in the object files it names, as its compile does.

#include <iostream>
#include <set>

#include "cli/commands.h"
#include "cli/document_places.h"
#include "cli/file_checks.h"
#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/document_text.h"
#include "documents/time_details.h"
#include "environment/configuration_entries.h"
#include "language/syntax.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using documents::DetailGroup;
using documents::DetailText;
using documents::DocumentKind;
using documents::SectionKind;
using LineCheck = language::LineVerdict (*)(std::string&, platform::BreakChannel*);

// The lines of one section and how to check them.
struct SectionLines {
  SectionKind section;
  std::size_t group;
  DetailText& lines;
  LineCheck check;
};

// Reports each faulty line of a section and leaves it blank, so that the document checks that
// follow find only what is wrong beyond single lines.
bool check_section(const SourceDocument& source, const std::vector<DetailGroup>& groups,
                   const SectionLines& section) {
  bool clean = true;
  for (std::size_t k = 0; k < section.lines.size(); ++k) {
    std::string text = section.lines[k];
    const language::LineVerdict verdict = section.check(text, nullptr);
    if (verdict.errors == 0) continue;
    clean = false;
    const LineRef at{section.section, section.group, k, verdict.first_fault.column};
    std::cerr << line_place(source, groups, at) << " "
              << platform::cp437_to_utf8(
                     language::describe_fault(section.lines[k], verdict.first_fault))
              << section_note(source, groups, at) << "\n";
    section.lines[k].clear();
  }
  return clean;
}

// The groups before the first divider: the ones a run takes.
std::size_t taking_part(const std::vector<DetailGroup>& groups) {
  std::size_t n = 0;
  while (n < groups.size() && !documents::is_divider(groups[n])) ++n;
  return n;
}

bool report_finding(const SourceDocument& source, const documents::DocumentCheck& finding) {
  if (finding.code == 0) return true;
  std::cerr << source.path.string() << ": " << platform::cp437_to_utf8(finding.message) << "\n";
  return false;
}

bool check_object(const SourceDocument& source, documents::ObjectDocument& document) {
  const auto& groups = document.parts;
  bool clean = true;
  for (std::size_t i = 0; i < taking_part(groups); ++i) {
    clean &= check_section(
        source, groups,
        {SectionKind::group, i, document.parts[i].lines, language::check_object_part_line});
  }
  clean &= check_section(
      source, groups, {SectionKind::action, 0, document.action_lines, language::check_action_line});
  clean &= check_section(
      source, groups, {SectionKind::camera, 0, document.camera_lines, language::check_camera_line});
  clean &= check_section(source, groups,
                         {SectionKind::light, 0, document.light_lines, language::check_light_line});
  return report_finding(source, documents::check_object_document(document)) && clean;
}

bool check_file(const fs::path& path);

fs::path shown_path(const fs::path& directory, const fs::path& name) {
  return directory == "." ? name : directory / name;
}

// The object file of each entry, where the compile will look for it, checked in its turn.
bool check_object_files(const SourceDocument& source, const documents::AnimationDocument& document,
                        const fs::path& directory) {
  bool clean = true;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < taking_part(document.objects); ++i) {
    const std::string name = documents::field_text(document.objects[i].name) + ".WBJ";
    if (!seen.insert(name).second) continue;
    const fs::path path = directory / name;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
      clean &= check_file(shown_path(directory, name));
      continue;
    }
    clean = false;
    std::cerr << group_place(source, document.objects, i) << " " << name << " not found beside "
              << source.path.filename().string();
    const fs::path other = platform::find_file(directory, name);
    if (fs::is_regular_file(other, ec)) {
      std::cerr << " (" << other.filename().string() << " is there: the name must match in case)";
    }
    std::cerr << "\n";
  }
  return clean;
}

// The time details, each at its value in a text form.
bool check_time_details(const SourceDocument& source, const documents::AnimationDocument& document,
                        bool& frames_told) {
  struct Field {
    documents::TimeDetail field;
    std::string_view key;    // in the text form
    std::string_view label;  // as the animation editor shows it
    std::string text;
    documents::TextField place;
  };
  const documents::TextMap empty;
  const documents::TextMap& map = source.map ? *source.map : empty;
  const Field fields[] = {
      {documents::TimeDetail::start_time, documents::start_time_key, "Starting time",
       documents::field_text(document.start_time), map.start_time},
      {documents::TimeDetail::time_increment, documents::time_increment_key, "Time increment",
       documents::field_text(document.time_increment), map.time_increment},
      {documents::TimeDetail::frame_count, documents::frames_key, "Number of frames",
       documents::field_text(document.frame_count), map.frame_count},
  };
  bool clean = true;
  for (const Field& field : fields) {
    const auto fault = documents::time_detail_fault(field.field, field.text);
    if (!fault) continue;
    clean = false;
    if (field.field == documents::TimeDetail::frame_count) frames_told = true;
    std::cerr << source.path.string() << ":";
    if (field.place.line > 0) {
      std::cerr << field.place.line << ":"
                << field.place.column + static_cast<int>(fault->column) - 1 << ": " << field.key;
    } else {
      std::cerr << " " << field.label;
    }
    std::cerr << ": " << platform::cp437_to_utf8(fault->reason + fault->examples) << "\n";
  }
  return clean;
}

bool check_animation(const SourceDocument& source, documents::AnimationDocument& document,
                     const fs::path& directory) {
  const auto& groups = document.objects;
  bool clean = true;
  for (std::size_t i = 0; i < taking_part(groups); ++i) {
    clean &= check_section(
        source, groups,
        {SectionKind::group, i, document.objects[i].lines, language::check_action_line});
  }
  clean &= check_section(
      source, groups, {SectionKind::camera, 0, document.camera_lines, language::check_camera_line});
  clean &= check_section(source, groups,
                         {SectionKind::light, 0, document.light_lines, language::check_light_line});
  bool frames_told = false;
  clean &= check_time_details(source, document, frames_told);
  clean &= check_object_files(source, document, directory);
  documents::DocumentCheck finding = documents::check_animation_document(document, directory);
  // Missing object files and the frame count are told above, with where to look.
  if (finding.code == documents::animation_check::file_missing ||
      (frames_told && finding.code == documents::animation_check::frame_count)) {
    finding = {};
  }
  return report_finding(source, finding) && clean;
}

bool check_frame(const SourceDocument& source, documents::FrameDocument& document) {
  return check_section(source, {},
                       {SectionKind::details, 0, document.lines, language::check_frame_line});
}

bool check_file(const fs::path& given) {
  if (environment::is_start_file(given)) {
    const fs::path path = find_document(given);  // korvand.cfg for KORVAND.CFG
    if (const auto problem = unreadable(path)) {
      std::cerr << path.string() << ": " << *problem << "\n";
      return false;
    }
    const auto faults = environment::start_file_faults(path).value_or(std::vector<std::string>{});
    for (const std::string& fault : faults) std::cerr << path.string() << ": " << fault << "\n";
    return faults.empty();
  }
  SourceDocument source;
  std::string message;
  if (!read_source(find_document(given), source, message)) {
    std::cerr << message << "\n";
    return false;
  }
  fs::path directory = source.path.parent_path();
  if (directory.empty()) directory = ".";
  std::string error;
  switch (source.kind) {
    case DocumentKind::object: {
      documents::ObjectDocument document;
      if (!documents::decode_object_file(source.bytes, document, error)) break;
      return check_object(source, document);
    }
    case DocumentKind::animation: {
      documents::AnimationDocument document;
      if (!documents::decode_animation_file(source.bytes, document, error)) break;
      return check_animation(source, document, directory);
    }
    case DocumentKind::frame: {
      documents::FrameDocument document;
      if (!documents::decode_frame_file(source.bytes, document, error)) break;
      return check_frame(source, document);
    }
  }
  std::cerr << source.path.string() << ": " << error << "\n";
  return false;
}

}  // namespace

int run_check(const std::vector<std::string>& files, bool verbose) {
  bool clean = true;
  for (const auto& file : files) {
    const bool found_clean = check_file(file);
    if (found_clean && verbose) {
      std::cerr << (file == "-" ? std::string("<stdin>") : file) << ": no faults\n";
    }
    clean &= found_clean;
  }
  return clean ? exit_success : exit_failure;
}

bool report_document_faults(const fs::path& path) {
  return check_file(path);
}

}  // namespace korvand::cli
