#include "editors/document_ui.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "editors/document_checks.h"
#include "editors/document_files.h"
#include "editors/file_chooser.h"

namespace korvand::editors {
namespace {

namespace fs = std::filesystem;
namespace key = textui::key;
namespace attr = textui::attr;
using startup::Environment;
using textui::Console;

// How each kind of document meets the user and its file.
template <typename Document>
struct Kind {
  std::string_view title;
  std::string_view extension;
  Document (*make)(std::string_view name, const Environment& environment);
  bool (*read)(const fs::path&, Document&, std::string&);
  bool (*write)(const fs::path&, const Document&, std::string&);
};

const Kind<ObjectDocument> object_kind{
    "Object editor file", object_extension,
    [](std::string_view name, const Environment& e) { return new_object_document(name, e.chart); },
    read_object_file, write_object_file};
const Kind<AnimationDocument> animation_kind{"Animation editor file", animation_extension,
                                             [](std::string_view name, const Environment& e) {
                                               return new_animation_document(name, e.chart);
                                             },
                                             read_animation_file, write_animation_file};
const Kind<FrameDocument> frame_kind{
    "Video frame editor file", frame_extension,
    [](std::string_view name, const Environment&) { return new_frame_document(name); },
    read_frame_file, write_frame_file};

template <typename Document>
std::optional<Document> open_document(Console& console, Environment& environment,
                                      const Kind<Document>& kind) {
  startup::to_work_directory(environment);
  std::string name;
  choose_file(console, name, kind.title, kind.extension,
              {environment.current_directory, startup::directory_text(environment.work_directory)});
  if (name.empty()) return std::nullopt;
  Document document = kind.make(name, environment);
  const fs::path path = document_path(environment.current_directory, name, kind.extension);
  std::error_code ec;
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
  document.saved = true;
  return document;
}

bool is_no(int answer) {
  return answer == 'N' || answer == 'n' || answer == key::esc;
}

template <typename Document>
int save_document(Console& console, Environment& environment, Document& document,
                  const Kind<Document>& kind) {
  startup::to_work_directory(environment);
  if (field_text(document.name).empty()) set_field(document.name, "NONAME");
  const std::string name = field_text(document.name);
  int answer = key::enter;
  if (startup::setting_switch(environment, startup::Setting::prompt_on_save) == 'Y') {
    answer = textui::ask_key(console, "Save " + name + " ? (Y/N)", attr::message, 1);
    if (is_no(answer)) return answer;
  }
  textui::show_message(console, "Saving " + name, attr::saving, 1);
  std::string error;
  const bool written = kind.write(
      document_path(environment.current_directory, name, kind.extension), document, error);
  textui::restore_area(console.screen);
  if (!written) {
    textui::ask_key(console, "Cannot save " + name + "." + std::string(kind.extension), attr::error,
                    1);
    return key::esc;
  }
  document.saved = true;
  return answer;
}

int report_check(Console& console, const DocumentCheck& result) {
  if (result.code != 0) textui::ask_key(console, result.message, attr::error, 1);
  return result.code;
}

}  // namespace

std::optional<ObjectDocument> open_object_document(Console& console, Environment& environment) {
  return open_document(console, environment, object_kind);
}

std::optional<AnimationDocument> open_animation_document(Console& console,
                                                         Environment& environment) {
  return open_document(console, environment, animation_kind);
}

std::optional<FrameDocument> open_frame_document(Console& console, Environment& environment) {
  return open_document(console, environment, frame_kind);
}

int save_object_document(Console& console, Environment& environment, ObjectDocument& document) {
  return save_document(console, environment, document, object_kind);
}

int save_animation_document(Console& console, Environment& environment,
                            AnimationDocument& document) {
  return save_document(console, environment, document, animation_kind);
}

int save_frame_document(Console& console, Environment& environment, FrameDocument& document) {
  return save_document(console, environment, document, frame_kind);
}

int check_object_document(Console& console, ObjectDocument& document) {
  textui::show_message(console, "Please wait", attr::message, 1);
  const DocumentCheck result = check_object_document(document, &console.machine);
  textui::restore_area(console.screen);
  return report_check(console, result);
}

int check_animation_document(Console& console, Environment& environment,
                             AnimationDocument& document) {
  startup::to_work_directory(environment);
  textui::show_message(console, "Please wait", attr::message, 1);
  const DocumentCheck result =
      check_animation_document(document, environment.current_directory, &console.machine);
  textui::restore_area(console.screen);
  return report_check(console, result);
}

}  // namespace korvand::editors
