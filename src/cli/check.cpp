// korvand check FILE...: the documents' checks, and every faulty detail line with where and why.
// An animation's check takes in what the compile reads of the objects it names: their parts.

#include <cctype>
#include <iostream>
#include <set>

#include "cli/animation_input.h"
#include "cli/commands.h"
#include "cli/document_places.h"
#include "cli/faults.h"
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
  // Index of the group the lines belong to, counted from 0. The camera, light, action and details
  // sections pass 0 here.
  std::size_t group;
  // A reference on purpose: check_section blanks faulty lines through it, so the document behind
  // it changes. Code that still needs the lines as written must copy them before the check.
  DetailText& lines;
  LineCheck check;
};

// Takes the place by value and swaps in the message, so a place made by fault_in, line_place or
// group_place can be completed and handed to the report in one expression.
Fault at_place(Fault place, std::string message) {
  place.message = std::move(message);
  return place;
}

// Reports each faulty line of a section and leaves it blank, so that the document checks that
// follow find only what is wrong beyond single lines.
bool check_section(FaultReport& report, const SourceDocument& source,
                   const std::vector<DetailGroup>& groups, const SectionLines& section) {
  bool clean = true;
  for (std::size_t k = 0; k < section.lines.size(); ++k) {
    // The check gets a copy because it may rewrite its text while tokenising. The stored line
    // stays as written, and that is the line describe_fault is given below.
    std::string text = section.lines[k];
    const language::LineVerdict verdict = section.check(text, nullptr);
    if (verdict.errors == 0) continue;
    clean = false;
    // k counts from 0 within the section, while the column counts from 1. A line gives one report,
    // for its first fault, however many errors the verdict counts.
    const LineRef at{section.section, section.group, k, verdict.first_fault.column};
    report.add(at_place(
        line_place(source, groups, at),
        platform::cp437_to_utf8(language::describe_fault(section.lines[k], verdict.first_fault)) +
            section_note(source, groups, at)));
    // Blanking comes after the report, since describe_fault reads this same line. The entry is
    // emptied and not erased, so the indices of the following lines, and with them their reported
    // places, stay right.
    section.lines[k].clear();
  }
  return clean;
}

// The groups before the first divider: the ones a run takes.
std::size_t taking_part(const std::vector<DetailGroup>& groups) {
  // With no divider this is the number of groups; with a divider at index 2 it is 2, so groups 0
  // and 1 take part; with a divider first it is 0 and no group is checked.
  std::size_t n = 0;
  while (n < groups.size() && !documents::is_divider(groups[n])) ++n;
  return n;
}

bool report_finding(FaultReport& report, const SourceDocument& source,
                    const documents::DocumentCheck& finding) {
  // Code 0 stands for nothing found and counts as clean. The result is true for clean, as with the
  // other checks here, so callers can combine them.
  if (finding.code == 0) return true;
  report.add(at_place(fault_in(source.path.string()), platform::cp437_to_utf8(finding.message)));
  return false;
}

bool check_object(FaultReport& report, const SourceDocument& source,
                  documents::ObjectDocument& document) {
  // Another name for document.parts, not a copy: lines blanked during the loop are blank here too.
  // No part is added or removed, so the indices stay valid.
  const auto& groups = document.parts;
  bool clean = true;
  for (std::size_t i = 0; i < taking_part(groups); ++i) {
    // The results are joined with &= and not &&, because && would skip the remaining sections
    // after the first faulty one and the user would see their faults only on a later run.
    clean &= check_section(
        report, source, groups,
        {SectionKind::group, i, document.parts[i].lines, language::check_object_part_line});
  }
  clean &=
      check_section(report, source, groups,
                    {SectionKind::action, 0, document.action_lines, language::check_action_line});
  clean &=
      check_section(report, source, groups,
                    {SectionKind::camera, 0, document.camera_lines, language::check_camera_line});
  clean &= check_section(report, source, groups,
                         {SectionKind::light, 0, document.light_lines, language::check_light_line});
  // The document check stands left of && so that it runs and reports even when a line was faulty.
  // It has to follow the section checks, which blank the lines already told.
  return report_finding(report, source, documents::check_object_document(document)) && clean;
}

// A name that is no plain file name: at its character in a text form, else named in the message.
Fault name_fault(const SourceDocument& source, const documents::TextField& at, std::string_view key,
                 const std::string& name, const documents::NameFault& fault) {
  Fault told = fault_in(source.path.string());
  // A line number of 0 means the name has no place in a text form, so the message has to quote the
  // name itself.
  if (at.line > 0) {
    told.line = at.line;
    // Both columns count from 1, hence the minus one: a name that starts in column 9 with its
    // third character at fault is told at 9 + 3 - 1 = 11.
    told.column = at.column + static_cast<int>(fault.column) - 1;
    told.message = std::string(key) + ": " + fault.reason;
  } else {
    told.message = std::string(key) + " \"" + platform::cp437_to_utf8(name) + "\": " + fault.reason;
  }
  return told;
}

// Leaves out the current directory, so a message says CUBE.WBJ and not ./CUBE.WBJ. The result is
// also the path the object is opened by, which works because both forms name the same file.
fs::path shown_path(const fs::path& directory, const fs::path& name) {
  return directory == "." ? name : directory / name;
}

// Keeps the explanation of a file that the compile could not read.
class LoadChannel : public platform::BreakChannel {
 public:
  void raise(int code) override {
    // The first code is kept, as later ones may just follow from it. From then on key_waiting
    // answers true. An explanation, in contrast, is replaced by each later one.
    if (code_ == 0) code_ = code;
  }
  bool key_waiting() override { return code_ != 0; }
  void explain(std::string_view text) override { explanation_ = text; }
  int code() const { return code_; }
  const std::string& explanation() const { return explanation_; }

 private:
  int code_ = 0;
  std::string explanation_;
};

// What the compile reads of an object file, checked: its parts, every line of each.
bool check_object_parts(FaultReport& report, const SourceDocument& object,
                        const fs::path& directory, const std::string& name,
                        runners::GivenObjects& given) {
  // Must come before the load, which is handed the same map: an object read from a text form is
  // given as bytes under its name. The entry also stays for the caller, and read_animation_input
  // passes it on in AnimationInput.
  if (object.map) given[name] = object.bytes;
  LoadChannel channel;
  const auto loaded = runners::load_compile_object(name, directory, channel, &given);
  if (!loaded) {
    const std::string why = channel.explanation();
    // The explanation's own prefix is dropped, since the fault already carries the path:
    // "CUBE.WBJ: too short" becomes "too short". The 2 skips the colon and the space. Text without
    // such a prefix is replaced by a general message.
    const std::size_t colon = why.find(": ");
    report.add(at_place(fault_in(object.path.string()), colon == std::string::npos
                                                            ? std::string("cannot be read")
                                                            : why.substr(colon + 2)));
    return false;
  }
  // The loaded parts are of another type than the groups check_section uses to tell places, so
  // stand-alone groups are made with the names alone. They keep the order of the parts, so index i
  // means the same part in both.
  std::vector<DetailGroup> groups(loaded->parts.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    documents::set_field(groups[i].name, loaded->parts[i].name);
  }
  bool clean = true;
  for (std::size_t i = 0; i < loaded->parts.size(); ++i) {
    // A copy, because check_section blanks faulty lines and the loaded object is const.
    DetailText lines = loaded->parts[i].lines;
    clean &= check_section(report, object, groups,
                           {SectionKind::group, i, lines, language::check_object_part_line});
  }
  return clean;
}

// The object file of each entry, where the compile will look for it, checked for what the
// compile reads of it.
bool check_object_files(FaultReport& report, const SourceDocument& source,
                        const documents::AnimationDocument& document, const fs::path& directory,
                        runners::GivenObjects& given) {
  bool clean = true;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < taking_part(document.objects); ++i) {
    const std::string name = documents::field_text(document.objects[i].name);
    // An object used by several entries is read and reported once, at its first entry. Names are
    // compared exactly, so two spellings that differ in letter case are looked up separately.
    if (!seen.insert(name).second) continue;
    // The name is tested before a path is built from it; a faulty one is told and not looked up at
    // all.
    if (const auto fault = documents::file_name_fault(name, documents::object_extension)) {
      clean = false;
      // The map may be absent, or list fewer names than there are objects, so the index is tested
      // first. Without a place, name_fault gets an empty one.
      const documents::TextField at = source.map && i < source.map->group_names.size()
                                          ? source.map->group_names[i]
                                          : documents::TextField{};
      report.add(name_fault(source, at, "object", name, *fault));
      continue;
    }
    const std::string file = name + ".WBJ";
    const documents::ObjectSource found = documents::find_object_source(directory, name);
    // Tested ahead of the plain "not found" case, which would mislead when something of that name
    // is there. The error_code form makes a failed query count as no directory instead of
    // throwing.
    if (std::error_code ec; found.path.empty() && fs::is_directory(directory / file, ec)) {
      clean = false;
      report.add(at_place(group_place(source, document.objects, i),
                          platform::cp437_to_utf8(file) + " beside " +
                              source.path.filename().string() +
                              " is a directory, not an object file"));
      continue;
    }
    if (found.path.empty()) {
      clean = false;
      std::string message =
          platform::cp437_to_utf8(file) + " not found beside " + source.path.filename().string();
      std::error_code ec;
      // A second, looser search just for the message: if CUBE.WBJ is wanted and cube.wbj is what
      // it finds, the user is told that the letter case is the trouble. The entry stays a fault
      // either way.
      const fs::path other = platform::find_file(directory, file);
      if (fs::is_regular_file(other, ec)) {
        message += " (" + other.filename().string() + " is there: the name must match in case)";
      }
      report.add(at_place(group_place(source, document.objects, i), message));
      continue;
    }
    const fs::path shown = shown_path(directory, found.path.filename());
    SourceDocument object;
    if (Fault fault; !read_source(shown, object, fault)) {
      clean = false;
      report.add(fault);
      continue;
    }
    // The kind comes from reading the source, so a file found under an object's name can still
    // turn out to be an animation or a frame.
    if (object.kind != DocumentKind::object) {
      clean = false;
      report.add(at_place(fault_in(shown.string()), "not an object document"));
      continue;
    }
    if (found.text) {
      // A note and not a fault: clean is left alone, so using the text form does not fail the
      // check. It tells which of the two files was read and why.
      report.add(fault_in(shown.string(),
                          std::string("used for ") + file +
                              (found.newer_text ? ", saved after it" : ", which is not there"),
                          Severity::note));
    }
    clean &= check_object_parts(report, object, directory, name, given);
  }
  return clean;
}

// The time details, each at its value in a text form.
bool check_time_details(FaultReport& report, const SourceDocument& source,
                        const documents::AnimationDocument& document, bool& frames_told) {
  struct Field {
    documents::TimeDetail field;
    std::string_view key;    // in the text form
    std::string_view label;  // as the animation editor shows it
    std::string text;
    documents::TextField place;
  };
  // Stands in for the map of a document that has none, so the table below can be filled the same
  // way for both. It must outlive the reference bound to it.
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
    // Tells check_animation that the frame count has been reported, so the document check's
    // finding on the same value can be dropped.
    if (field.field == documents::TimeDetail::frame_count) frames_told = true;
    Fault told = fault_in(source.path.string());
    if (field.place.line > 0) {
      told.line = field.place.line;
      // The fault's column counts within the value: a value starting in column 14 with a fault at
      // its second character gives 14 + 2 - 1 = 15. Without a text form, the editor's label names
      // the field instead.
      told.column = field.place.column + static_cast<int>(fault->column) - 1;
      told.message = std::string(field.key) + ": ";
    } else {
      told.where = std::string(field.label);
    }
    told.message += platform::cp437_to_utf8(fault->reason + fault->examples);
    report.add(told);
  }
  return clean;
}

// The video's name: the file the compile writes beside the animation.
bool check_video_name(FaultReport& report, const SourceDocument& source,
                      const documents::AnimationDocument& document) {
  const std::string name = documents::field_text(document.output_name);
  if (name.empty()) {
    // The editors' compile takes an empty name for NAMELESS.VDO, and a new animation has one, so
    // the text form is only warned.
    if (source.map) {
      Fault told =
          fault_in(source.path.string(),
                   source.map->video.line > 0 ? "video: no name, so the video is NAMELESS.VDO"
                                              : "no \"video:\" line, so the video is NAMELESS.VDO",
                   Severity::warning);
      // With no video line to point at, the warning goes to the header line, column 1. The
      // function still returns true, so an empty name does not fail the check.
      told.line = source.map->video.line > 0 ? source.map->video.line : source.map->header_line;
      told.column = source.map->video.line > 0 ? source.map->video.column : 1;
      report.add(told);
    }
    return true;
  }
  const auto fault = documents::file_name_fault(name, "VDO");
  if (!fault) return true;
  report.add(name_fault(source, source.map ? source.map->video : documents::TextField{}, "video",
                        name, *fault));
  return false;
}

bool check_animation(FaultReport& report, const SourceDocument& source,
                     documents::AnimationDocument& document, const fs::path& directory,
                     runners::GivenObjects* given) {
  const auto& groups = document.objects;
  bool clean = true;
  if (source.map) {
    // Faults found while the text form was read did not stop the reading, so they are reported
    // here beside the checks of what was read, and they make the result false.
    for (const documents::TextError& read_past : source.map->faults) {
      Fault told = fault_in(source.path.string(), read_past.message);
      told.line = read_past.line;
      told.column = read_past.column;
      report.add(told);
      clean = false;
    }
  }
  clean &= check_video_name(report, source, document);
  for (std::size_t i = 0; i < taking_part(groups); ++i) {
    clean &= check_section(
        report, source, groups,
        {SectionKind::group, i, document.objects[i].lines, language::check_action_line});
  }
  clean &=
      check_section(report, source, groups,
                    {SectionKind::camera, 0, document.camera_lines, language::check_camera_line});
  clean &= check_section(report, source, groups,
                         {SectionKind::light, 0, document.light_lines, language::check_light_line});
  bool frames_told = false;
  clean &= check_time_details(report, source, document, frames_told);
  if (given != nullptr) clean &= check_object_files(report, source, document, directory, *given);
  // Runs last, on a document whose faulty lines are already blank. It gives a single finding,
  // which is dropped below if it repeats something; a finding reset to {} is meant to pass
  // report_finding as code 0.
  documents::DocumentCheck finding = documents::check_animation_document(document, directory);
  // Missing object files and the frame count are told above, with where to look.
  if (finding.code == documents::animation_check::file_missing ||
      (frames_told && finding.code == documents::animation_check::frame_count)) {
    finding = {};
  }
  return report_finding(report, source, finding) && clean;
}

bool check_frame(FaultReport& report, const SourceDocument& source,
                 documents::FrameDocument& document) {
  // A frame has no groups, so an empty list is passed and the section is told by its kind alone.
  return check_section(report, source, {},
                       {SectionKind::details, 0, document.lines, language::check_frame_line});
}

fs::path directory_of(const SourceDocument& source) {
  // A bare file name such as A.WNM has an empty parent path, which becomes "." so that object
  // names can be joined to it. shown_path takes the dot away again for messages.
  const fs::path directory = source.path.parent_path();
  return directory.empty() ? fs::path(".") : directory;
}

// given: where the objects made from text forms go; null: the object files are not checked.
bool check_source(FaultReport& report, const SourceDocument& source,
                  documents::AnimationDocument* animation, runners::GivenObjects* given) {
  std::string error;
  switch (source.kind) {
    case DocumentKind::object: {
      documents::ObjectDocument document;
      // A failed decode breaks out of the switch to the shared report at the end, which uses the
      // error text set here. A successful one returns from inside its case.
      if (!documents::decode_object_file(source.bytes, document, error)) break;
      return check_object(report, source, document);
    }
    case DocumentKind::animation: {
      documents::AnimationDocument document;
      if (!documents::decode_animation_file(source.bytes, document, error)) break;
      // Copied before the check, which blanks faulty lines in document. The caller gets the lines
      // as they were read, and gets them even when the check then fails.
      if (animation != nullptr) *animation = document;
      // What the animation's checks report falls between hold and release. An early return added
      // between the two would skip the release.
      report.hold();
      const bool clean = check_animation(report, source, document, directory_of(source), given);
      report.release(source.path.string());
      return clean;
    }
    case DocumentKind::frame: {
      documents::FrameDocument document;
      if (!documents::decode_frame_file(source.bytes, document, error)) break;
      return check_frame(report, source, document);
    }
  }
  report.add(at_place(fault_in(source.path.string()), error));
  return false;
}

bool check_file(FaultReport& report, const fs::path& given) {
  // Start files are no documents, so they are sorted out before read_source, which would try to
  // read them as one. They have checks of their own, and all their faults are listed.
  if (environment::is_start_file(given)) {
    const fs::path path = find_document(given);  // korvand.cfg for KORVAND.CFG
    if (const auto problem = unreadable(path)) {
      report.add(at_place(fault_in(path.string()), *problem));
      return false;
    }
    const auto faults = environment::start_file_faults(path).value_or(std::vector<std::string>{});
    for (const std::string& fault : faults) report.add(at_place(fault_in(path.string()), fault));
    return faults.empty();
  }
  SourceDocument source;
  Fault fault;
  if (!read_source(find_document(given), source, fault)) {
    report.add(fault);
    return false;
  }
  // Needed although nobody reads it afterwards: a null pointer would switch the check of the
  // object files off.
  runners::GivenObjects objects;
  return check_source(report, source, nullptr, &objects);
}

}  // namespace

int run_check(const std::vector<std::string>& files, bool verbose, bool json) {
  FaultReport report(json);
  bool clean = true;
  for (const auto& file : files) {
    // Each file is checked whatever the ones before it gave; the results are joined after the
    // call, and one faulty file is enough for the failure status.
    const bool found_clean = check_file(report, file);
    if (found_clean && verbose) {
      std::cerr << (file == "-" ? std::string("<stdin>") : file) << ": no faults\n";
    }
    clean &= found_clean;
  }
  // Written once, after the last file, even when there was no fault. The "no faults" lines go to
  // stderr, so they do not mix with the JSON on stdout.
  if (json) std::cout << report.json_text();
  return clean ? exit_success : exit_failure;
}

// True means that no fault was found, in spite of the name. Start files are accepted as well,
// since check_file handles both.
bool report_document_faults(const fs::path& path) {
  FaultReport report;
  return check_file(report, path);
}

bool report_source_faults(const SourceDocument& source) {
  FaultReport report;
  runners::GivenObjects objects;
  return check_source(report, source, nullptr, &objects);
}

namespace {

bool word_character(char c) {
  // The cast matters: text bytes above 127 can be negative as char, which isalnum must not be
  // given.
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether a line names the word as a whole word, letter case aside.
bool names_word(const DetailText& lines, std::string_view word) {
  for (const std::string& line : lines) {
    // The sum is compared so that a line shorter than the word ends the loop at once; subtracting
    // the sizes would wrap round. For the word T in "MOVE T2 T", position 5 is passed over because
    // a 2 follows, and position 8 matches at the line's end.
    for (std::size_t at = 0; at + word.size() <= line.size(); ++at) {
      if (at > 0 && word_character(line[at - 1])) continue;
      const std::size_t end = at + word.size();
      if (end < line.size() && word_character(line[end])) continue;
      bool same = true;
      for (std::size_t i = 0; same && i < word.size(); ++i) {
        same = std::toupper(static_cast<unsigned char>(line[at + i])) ==
               std::toupper(static_cast<unsigned char>(word[i]));
      }
      if (same) return true;
    }
  }
  return false;
}

// Takes pointers, so the sections are searched without copying; they must stay alive until the
// call returns. Each unnamed global gets one warning, and a global is settled by the first section
// that names it.
void warn_unnamed(const std::string& file, const std::vector<GlobalDefinition>& globals,
                  const std::vector<const DetailText*>& sections) {
  FaultReport report;
  for (const GlobalDefinition& global : globals) {
    bool named = false;
    for (const DetailText* lines : sections) named = named || names_word(*lines, global.name);
    if (named) continue;
    report.add(fault_in(
        file,
        "-D " + global.name + ": no line names " + global.name + ", so the value is used nowhere",
        Severity::warning));
  }
}

}  // namespace

void warn_unnamed_globals(const AnimationInput& input,
                          const std::vector<GlobalDefinition>& globals) {
  // Leaves before any object file is loaded when there is nothing to look for.
  if (globals.empty()) return;
  const documents::AnimationDocument& document = input.document;
  std::vector<const DetailText*> sections = {&document.camera_lines, &document.light_lines};
  std::vector<runners::RunObject> objects;
  objects.reserve(document.objects.size());
  // Groups from the first divider on are left out because a run does not take them, so a global
  // named only there still gets the warning.
  for (std::size_t i = 0; i < taking_part(document.objects); ++i) {
    sections.push_back(&document.objects[i].lines);
    platform::QuietChannel channel;
    auto object = runners::load_compile_object(documents::field_text(document.objects[i].name),
                                               input.object_directory, channel, &input.objects);
    // An object that cannot be loaded is passed over without a word, as this function gives
    // warnings about globals only. Its lines are then missing from the search.
    if (object) objects.push_back(std::move(*object));
  }
  // A second loop, so that pointers into the objects are taken once the vector is complete and
  // nothing is moved any more.
  for (const runners::RunObject& object : objects) {
    for (const runners::ObjectPart& part : object.parts) sections.push_back(&part.lines);
  }
  warn_unnamed(input.source.path.string(), globals, sections);
}

void warn_unnamed_globals(const SourceDocument& source, const documents::ObjectDocument& object,
                          const std::vector<GlobalDefinition>& globals) {
  std::vector<const DetailText*> sections = {&object.action_lines, &object.camera_lines,
                                             &object.light_lines};
  for (const DetailGroup& part : object.parts) sections.push_back(&part.lines);
  warn_unnamed(source.path.string(), globals, sections);
}

bool report_import_faults(const SourceDocument& source, bool strict) {
  FaultReport report(false, !strict);
  // The null pointers mean that the document is not handed back and that the object files an
  // animation names are not read. strict goes to the report alone; the checks and the returned
  // result are the same with and without it.
  return check_source(report, source, nullptr, nullptr);
}

bool read_animation_input(const fs::path& path, AnimationInput& input) {
  FaultReport report;
  Fault fault;
  if (!read_source(find_document(path), input.source, fault)) {
    report.add(fault);
    return false;
  }
  // Without this test an object or frame document could pass check_source and return true with
  // input.document left empty.
  if (input.source.kind != DocumentKind::animation) {
    report.add(at_place(fault_in(input.source.path.string()), "not an animation document (.WNM)"));
    return false;
  }
  input.object_directory = directory_of(input.source);
  // Fills input.document and input.objects while checking. On false they may be filled in part, so
  // the caller should use them only after true.
  return check_source(report, input.source, &input.document, &input.objects);
}

}  // namespace korvand::cli
