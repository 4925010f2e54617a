/*
 * Runs the two long drawing jobs on the user's screen: showing one object and compiling an
 * animation into its video file. Both trim the document's lines and stop early if a key is already
 * waiting. Otherwise they save the text page, switch to graphics, hand a job to the runner, switch
 * back and report either the time taken or the break. The environment's draw_state goes into the
 * run and supplies the messages and line for a break report. The compile also holds a lock on the
 * video while it probes, asks and writes.
 */
#include "editors/compile_ui.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "documents/environment_inputs.h"
#include "platform/portable.h"
#include "runners/compile.h"
#include "runners/compile_session.h"
#include "runners/display.h"
#include "video/graphics.h"
#include "video/video_file.h"

namespace korvand::editors {
namespace {

constexpr std::uint8_t box_attribute = textui::attr::message;  // 0x1E
constexpr int level = 1;

// shrink_to_fit may move the text, so a pointer or view into a line taken before this call must
// not be used after it.
void compact(documents::DetailText& lines) {
  for (std::string& line : lines) line.shrink_to_fit();
}

// Carries only the name and the parts; display_object passes the action, camera and light lines
// beside it in the DisplayJob.
runners::RunObject run_object(const documents::ObjectDocument& document) {
  runners::RunObject object;
  object.name = documents::field_text(document.name);
  for (const documents::DetailGroup& part : document.parts) {
    object.parts.push_back({documents::field_text(part.name), part.lines});
  }
  return object;
}

// The key that stopped the work; an extended key is a 0 and then its code.
int read_break_key(textui::Console& console) {
  const int key = textui::read_key(console);
  return key == 0 ? textui::read_key(console) : key;
}

// The whole 80 by 50 text page has to be saved before the mode changes. leave_graphics puts that
// page back, so each call needs its partner on every path out.
void enter_graphics(textui::Console& console, const environment::ColorChart& chart) {
  textui::save_area(console.screen, 1, 1, 80, 50);
  video::set_graphics_mode(console.machine.video(), chart);
}

void leave_graphics(textui::Console& console, const environment::Environment& environment) {
  textui::init_text_screen(console.machine.video(), environment.colours);
  textui::restore_area(console.screen);
}

// The copy checks no sizes: the machine's pixel buffer must hold at least as many elements as the
// screen.
void show_picture(textui::Console& console, const render::Screen& screen) {
  std::copy(screen.begin(), screen.end(), console.machine.video().pixels.begin());
}

void report_break(textui::Console& console, int key, const language::DrawState& draw_state) {
  textui::report_error_code(
      console, key, {draw_state.run_message, draw_state.line_message, draw_state.current_line});
}

// Not the opposite of is_no: for Enter or a space both are false, so a question sets its default
// by which of the two it tests.
bool is_yes(int key) {
  return key == 'Y' || key == 'y';
}
bool is_no(int key) {
  return key == 'N' || key == 'n';
}

// The questions about a video file that already holds frames. Nothing when the user leaves.
std::optional<runners::ExistingVideo> ask_existing_video(textui::Console& console,
                                                         const std::string& name) {
  const int remove = textui::ask_key(console, "Delete " + name + " video file ? (Y/N)",
                                     textui::attr::error, level);
  // Only y or Y deletes. Any other key except Esc, Enter included, goes on to the second question.
  if (is_yes(remove)) return runners::ExistingVideo::replace;
  if (remove == textui::key::esc) return std::nullopt;
  const int resume =
      textui::ask_key(console, "Continue previous compile ? (Y/N)", box_attribute, level);
  if (resume == textui::key::esc) return std::nullopt;
  // Continuing is the default here: N and then Enter gives continue_compile, while N and then N
  // gives append.
  return is_no(resume) ? runners::ExistingVideo::append : runners::ExistingVideo::continue_compile;
}

void report_compile_break(textui::Console& console, const runners::CompileOutcome& outcome,
                          const language::DrawState& draw_state) {
  // The key that broke the run is read before the boxes open, because they wait for keys too and
  // would take it as their answer.
  const int key = read_break_key(console);
  textui::ask_key(console, "Break in frame " + std::to_string(outcome.frame_counter),
                  textui::attr::error, level);
  textui::ask_key(console, "Break in object " + outcome.object_name, textui::attr::error, level);
  report_break(console, key, draw_state);
}

}  // namespace

void compact_lines(documents::ObjectDocument& document) {
  for (documents::DetailGroup& part : document.parts) compact(part.lines);
  compact(document.action_lines);
  compact(document.camera_lines);
  compact(document.light_lines);
}

void compact_lines(documents::AnimationDocument& document) {
  for (documents::DetailGroup& entry : document.objects) compact(entry.lines);
  compact(document.camera_lines);
  compact(document.light_lines);
}

void display_object(textui::Console& console, environment::Environment& environment,
                    documents::ObjectDocument& document) {
  // The old picture goes first, so an early return or a break leaves the document without image
  // data instead of with a picture of an earlier state.
  document.image.data.clear();
  textui::show_message(console, "Please wait", box_attribute, level);
  compact_lines(document);
  textui::restore_area(console.screen);
  platform::Machine& machine = console.machine;
  if (machine.key_waiting()) return;  // the key stays for the editor to read

  const documents::RunnerInputs inputs(environment);
  runners::DisplayJob job{run_object(document), document.action_lines, document.camera_lines,
                          document.light_lines,
                          static_cast<std::uint8_t>(environment::setting_integer(
                              environment, environment::Setting::object_color))};
  // The picture is shown in the document's own chart, not in the system chart of the environment.
  enter_graphics(console, document.chart);
  runners::DisplayOutcome outcome =
      runners::display_picture(job, inputs.runner(), environment.draw_state, machine,
                               [&machine] { return machine.milliseconds(); });
  // A broken run returns before the image and the saved flag are set, so it does not mark the
  // document as changed.
  if (outcome.broken) {
    const int key = read_break_key(console);
    leave_graphics(console, environment);
    report_break(console, key, environment.draw_state);
    return;
  }
  show_picture(console, outcome.screen);
  document.image = std::move(outcome.image);
  document.saved = false;
  // The wait comes while graphics are still on; leaving first would remove the picture at once.
  textui::read_key(console);
  leave_graphics(console, environment);
  // The size is read from document.image because outcome.image has already been moved from.
  textui::report_processing_time(console, outcome.elapsed_seconds,
                                 static_cast<long>(document.image.data.size()));
}

void compile_animation(textui::Console& console, environment::Environment& environment,
                       documents::AnimationDocument& document, int threads) {
  platform::Machine& machine = console.machine;
  const documents::RunnerInputs inputs(environment);  // in the work directory
  textui::show_message(console, "Please wait", box_attribute, level);
  runners::AnimationJob job = documents::animation_job(document);
  compact_lines(document);
  textui::restore_area(console.screen);
  language::DrawState& draw_state = environment.draw_state;
  if (machine.key_waiting()) {
    // A key pressed during the preparation counts as a break before any drawing. The report then
    // uses a default outcome and the name of the first object; the test for an empty list guards
    // front().
    runners::CompileOutcome nothing;
    if (!job.objects.empty()) nothing.object_name = job.objects.front().name;
    report_compile_break(console, nothing, draw_state);
    environment::to_work_directory(environment);
    return;
  }

  const std::string file_name = runners::video_file_name(job.video_name);
  const std::filesystem::path path = inputs.directories().video / file_name;
  // One compile of a video at a time, the command line's too; korvand.var stays the state.
  runners::CompileSession session(path, {});
  long holder = 0;
  // The lock comes before the probe, so that no other compile using the same lock can change the
  // file between counting its frames and writing to it. Every result but taken ends here.
  if (std::string error; session.lock(holder, error) != platform::FileLock::Result::taken) {
    textui::ask_key(console, "Video file in use", textui::attr::video_error, level);
    environment::to_work_directory(environment);
    return;
  }
  textui::show_message(console, "Please wait", box_attribute, level);
  std::uint32_t total = 0;
  // A negative count means the file cannot be used, 0 goes on with a default start, and a positive
  // count brings up the questions.
  const int frames_in_file = video::probe_video(path, total);
  textui::restore_area(console.screen);
  if (frames_in_file < 0) {
    textui::ask_key(console, "Video file error", textui::attr::video_error, level);
    return;
  }
  runners::CompileStart start;
  if (frames_in_file > 0) {
    // The last four characters are cut as a dot and a three-letter extension, so an
    // eight-character file name is asked about by its first four.
    const std::optional<runners::ExistingVideo> answer =
        ask_existing_video(console, file_name.substr(0, file_name.size() - 4));
    if (!answer) return;
    start = session.settle_interactive(frames_in_file, total, *answer, document.chart, machine);
    // The job was built before the session was settled. Taking the chart again keeps the job in
    // step with the one enter_graphics sets below.
    job.chart = document.chart;
  }

  enter_graphics(console, document.chart);
  runners::CompileHooks hooks;
  hooks.milliseconds = [&machine] { return machine.milliseconds(); };
  hooks.frame_drawn = [&console](int, const render::Screen& screen) {
    show_picture(console, screen);
  };
  // Negative counts are treated like 0.
  if (threads <= 0) threads = portable::hardware_threads();
  const runners::CompileOutcome outcome = runners::compile_frames(
      job, start, inputs.directories(), inputs.runner(), draw_state, machine, hooks, threads);
  // The reports below are text boxes, so the text page must be back before either of them.
  leave_graphics(console, environment);
  std::string ignored;  // korvand.var is written by the compile itself
  session.finish(ignored);
  if (outcome.broken) {
    report_compile_break(console, outcome, draw_state);
  } else {
    textui::report_processing_time(console, outcome.elapsed_seconds,
                                   static_cast<long>(outcome.total));
  }
  environment::to_work_directory(environment);
}

}  // namespace korvand::editors
