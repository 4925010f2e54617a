/*
 * Opens, saves and checks the editors' documents. A Kind gathers the title, extension and
 * functions of one document type, and the public open and save functions pass the matching Kind to
 * a shared template. Opening makes a default document and lets an existing file fill it; saving
 * asks, writes and then records the name as the document's own, which the next save compares
 * against. Files are looked for in the current directory after it has been moved to the work
 * directory. The checks show a waiting box, then at most one finding, and return its code.
 */
#include "editors/document_ui.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "documents/document_checks.h"
#include "documents/document_files.h"
#include "documents/time_details.h"
#include "editors/file_chooser.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
namespace key = textui::key;
namespace attr = textui::attr;
using environment::Environment;
using textui::Console;

// How each kind of document meets the user and its file.
template <typename Document>
struct Kind {
  std::string_view title;
  // Held without the dot, which the messages add themselves.
  std::string_view extension;
  // These are plain function pointers, so the lambdas given for them below cannot capture
  // anything; what they need comes in through the environment.
  Document (*make)(std::string_view name, const environment::Environment& environment);
  // On false the string holds the reason, which open_document shows after the file name.
  bool (*read)(const fs::path&, Document&, std::string&);
  bool (*write)(const fs::path&, const Document&, std::string&);
};

const Kind<documents::ObjectDocument> object_kind{
    "Object editor file", documents::object_extension,
    [](std::string_view name, const environment::Environment& e) {
      // A new object starts with the system chart as it stands in memory, including one set from
      // an editor but not yet written to disk.
      return documents::new_object_document(name, e.chart);
    },
    documents::read_object_file, documents::write_object_file};
const Kind<documents::AnimationDocument> animation_kind{
    "Animation editor file", documents::animation_extension,
    [](std::string_view name, const environment::Environment& e) {
      return documents::new_animation_document(name, e.chart);
    },
    documents::read_animation_file, documents::write_animation_file};
const Kind<documents::FrameDocument> frame_kind{
    "Video frame editor file", documents::frame_extension,
    [](std::string_view name, const environment::Environment&) {
      // A frame document takes no chart, so the environment is not used.
      return documents::new_frame_document(name);
    },
    documents::read_frame_file, documents::write_frame_file};

template <typename Document>
std::optional<Document> open_document(Console& console, environment::Environment& environment,
                                      const Kind<Document>& kind) {
  // This must come first: both the chooser and document_path below work from current_directory,
  // which this call sets.
  environment::to_work_directory(environment);
  std::string name;
  choose_file(
      console, name, kind.title, kind.extension,
      {environment.current_directory, environment::directory_text(environment.work_directory)});
  // An empty name is how a cancelled choice shows itself.
  if (name.empty()) return std::nullopt;
  Document document = kind.make(name, environment);
  const fs::path path =
      documents::document_path(environment.current_directory, name, kind.extension);
  std::error_code ec;
  // With an error code, exists does not throw and gives false when the status cannot be read. Such
  // a name opens as a new document, just like one without a file.
  if (fs::exists(path, ec)) {
    std::string error;
    if (!kind.read(path, document, error)) {
      textui::ask_key(console, name + "." + std::string(kind.extension) + ": " + error, attr::error,
                      1);
      return std::nullopt;
    }
  }
  // Drawn once the document is known good, so that a refused file leaves no page to remove.
  textui::draw_page(console.screen, 1);
  // A new document counts as saved too, so leaving it untouched brings up no save.
  document.saved = true;
  return document;
}

// After the codes of check_animation_document.
constexpr int time_detail_code = 10;

// Esc counts as a no, and every other key, Enter included, lets the save go on. That is why the
// "Replace" question turns anything but a yes into Esc before its answer gets here.
bool is_no(int answer) {
  return answer == 'N' || answer == 'n' || answer == key::esc;
}

// "cube" and "CUBE" are the same name. The sizes are compared first because std::equal reads as
// many characters from b as a has. The casts are needed because toupper is undefined for negative
// char values.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The question before a save: "Replace" when it would replace a file that is not the
// document's own, else the ordinary one when "Prompt on save" is "Y"; Enter when none is asked.
template <typename Document>
int ask_before_saving(Console& console, environment::Environment& environment,
                      const Document& document, const Kind<Document>& kind,
                      std::string_view own_name) {
  const std::string name = documents::field_text(document.name);
  const fs::path path =
      documents::document_path(environment.current_directory, name, kind.extension);
  // For example, a document opened as CUBE and renamed BALL asks "Replace" if BALL exists,
  // whatever the prompt setting is. If BALL does not exist, only the setting decides whether
  // anything is asked.
  std::error_code ec;
  // A folder of that name is no document: the write fails and says so.
  if (!same_name(name, own_name) && fs::exists(path, ec) && !fs::is_directory(path, ec)) {
    const int answer =
        textui::ask_key(console, "Replace " + name + "." + std::string(kind.extension) + " ? (Y/N)",
                        attr::error, 1);
    // Only a plain yes replaces another document; every other key keeps it.
    return answer == 'y' || answer == 'Y' ? answer : key::esc;
  }
  if (environment::setting_switch(environment, environment::Setting::prompt_on_save) == 'Y') {
    return textui::ask_key(console, "Save " + name + " ? (Y/N)", attr::message, 1);
  }
  // Enter is not a no to is_no, so the save goes ahead without a question and the caller gets
  // Enter as the answer.
  return key::enter;
}

template <typename Document>
int save_document(Console& console, environment::Environment& environment, Document& document,
                  const Kind<Document>& kind, std::string& own_name) {
  environment::to_work_directory(environment);
  // NONAME is put into the document itself, so the file path, the messages and the name field
  // agree from here on.
  if (documents::field_text(document.name).empty()) documents::set_field(document.name, "NONAME");
  const std::string name = documents::field_text(document.name);
  const int answer = ask_before_saving(console, environment, document, kind, own_name);
  if (is_no(answer)) return answer;
  textui::show_message(console, "Saving " + name, attr::saving, 1);
  std::string error;
  const bool written =
      kind.write(documents::document_path(environment.current_directory, name, kind.extension),
                 document, error);
  // The saving box comes down whether or not the write succeeded, so that the failure message is
  // not drawn over it.
  textui::restore_area(console.screen);
  if (!written) {
    textui::ask_key(console, "Cannot save " + name + "." + std::string(kind.extension), attr::error,
                    1);
    // Esc replaces the user's answer because callers take it as "stay in the editor". The saved
    // flag and own_name keep their old values.
    return key::esc;
  }
  document.saved = true;
  // Set only after a successful write. From now on a save under this name replaces the document's
  // own file and no longer asks "Replace".
  own_name = name;
  return answer;
}

int report_check(Console& console, const documents::DocumentCheck& result) {
  if (result.code != 0) textui::ask_key(console, result.message, attr::error, 1);
  return result.code;
}

// A time detail the compile would read as some other number ("01.2.3", "0-0.25"), named as the
// dialog names it; the first such field wins.
documents::DocumentCheck check_time_details(const documents::AnimationDocument& document) {
  using documents::TimeDetail;
  // text refers into the document, so a Field must not outlive the call.
  struct Field {
    TimeDetail detail;
    std::string_view label;
    const documents::TimeField& text;
  };
  // The order decides which fault is reported when several fields have one: the starting time,
  // then the increment, then the frame count.
  const Field fields[] = {{TimeDetail::start_time, "Starting time", document.start_time},
                          {TimeDetail::time_increment, "Time increment", document.time_increment},
                          {TimeDetail::frame_count, "Number of frames", document.frame_count}};
  for (const Field& field : fields) {
    const auto fault =
        documents::time_detail_fault(field.detail, documents::field_text(field.text));
    // The message is the label and the reason, as in "Starting time: " followed by what
    // time_detail_fault found.
    if (fault) return {time_detail_code, std::string(field.label) + ": " + fault->reason};
  }
  return {};
}

}  // namespace

std::optional<documents::ObjectDocument> open_object_document(
    Console& console, environment::Environment& environment) {
  return open_document(console, environment, object_kind);
}

std::optional<documents::AnimationDocument> open_animation_document(
    Console& console, environment::Environment& environment) {
  return open_document(console, environment, animation_kind);
}

std::optional<documents::FrameDocument> open_frame_document(Console& console,
                                                            environment::Environment& environment) {
  return open_document(console, environment, frame_kind);
}

int save_object_document(Console& console, environment::Environment& environment,
                         documents::ObjectDocument& document, std::string& own_name) {
  return save_document(console, environment, document, object_kind, own_name);
}

int save_animation_document(Console& console, environment::Environment& environment,
                            documents::AnimationDocument& document, std::string& own_name) {
  return save_document(console, environment, document, animation_kind, own_name);
}

int save_frame_document(Console& console, environment::Environment& environment,
                        documents::FrameDocument& document, std::string& own_name) {
  return save_document(console, environment, document, frame_kind, own_name);
}

int check_object_document(Console& console, documents::ObjectDocument& document) {
  textui::show_message(console, "Please wait", attr::message, 1);
  const documents::DocumentCheck result =
      documents::check_object_document(document, &console.machine);
  // The waiting box is removed before the finding is shown, since both are drawn at level 1.
  textui::restore_area(console.screen);
  return report_check(console, result);
}

int check_animation_document(Console& console, environment::Environment& environment,
                             documents::AnimationDocument& document) {
  // The check is given current_directory, so that has to be the work directory by then.
  environment::to_work_directory(environment);
  textui::show_message(console, "Please wait", attr::message, 1);
  documents::DocumentCheck result = documents::check_animation_document(
      document, environment.current_directory, &console.machine);
  // The time details are examined only when the document check found nothing, so its finding takes
  // precedence and one message at most appears.
  if (result.code == 0) result = check_time_details(document);
  textui::restore_area(console.screen);
  return report_check(console, result);
}

}  // namespace korvand::editors
