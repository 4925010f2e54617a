// korvand_examples: writes the bundled example documents (data/examples) through the document
// API, so that the files are what the editors themselves would save. With --preview it also
// draws the object display and a few frames of the animation into PNG files to look at.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/document_files.h"
#include "editors/documents.h"
#include "editors/environment_inputs.h"
#include "platform/picture.h"
#include "runners/compile.h"
#include "runners/display.h"
#include "startup/environment.h"

namespace {

using namespace korvand;
namespace fs = std::filesystem;

editors::DetailGroup group(std::string_view name, editors::DetailText lines) {
  editors::DetailGroup g;
  editors::set_field(g.name, name);
  g.lines = std::move(lines);
  return g;
}

// The camera and light lines are shared by all the documents, so a change here alters every
// example.
const editors::DetailText camera_lines = {"POSITION 0, 5, -17", "DIRECTION 0, -0.6, 0"};
const editors::DetailText light_lines = {"AMBIENCE 0.3",       "SPECULAR 2",     "INTENSITY 0.9",
                                         "LIGHT -14, 16, -20", "INTENSITY 0.35", "LIGHT CAMERA"};

// A globe on a stand with its name printed round a band at the equator: sphere, cylinders, a
// disk, text on a surface and a light with a highlight.
editors::ObjectDocument globe(const startup::ColorChart& chart) {
  editors::ObjectDocument d = editors::new_object_document("GLOBE", chart);
  editors::set_field(d.description[0], "A globe on a stand");
  editors::set_field(d.description[1], "Sphere, cylinders, disk and a printed band");
  d.parts = {
      group("SPHERE", {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 3", " COLOR 152"}),
      group("BAND", {"LUSTER 1", "MODE 0", "TEXT D, A AT 0.12, -0.3 SIZE 0.25, 0.6",
                     "CYLINDER A, B, C, D AT -0.4, 0, 0 SIZE 0.8, 3.12, 3.12", " COLOR 74",
                     " PRINT \"KORVAND\"", "  COLOR 42", " Y = A", " X = -B", " Z = C"}),
      group("POST", {"LUSTER 1", "CYLINDER A, B, C, D AT -4.4, 0, 0 SIZE 1.5, 0.35, 0.35",
                     " COLOR 245", " Y = A", " X = B", " Z = C"}),
      group("STAND", {"LUSTER 1", "DISK A, B, C, D AT 0, 0 SIZE 0, 2.6", " COLOR 247", " X = A",
                      " Z = B", " Y = -4.4"}),
  };
  d.action_lines = {"MODE 10", "ROTATE Y, 0.4", "COMPILE"};
  d.camera_lines = camera_lines;
  d.light_lines = light_lines;
  return d;
}

editors::ObjectDocument moon(const startup::ColorChart& chart) {
  editors::ObjectDocument d = editors::new_object_document("MOON", chart);
  editors::set_field(d.description[0], "A small grey moon");
  d.parts = {group("BODY", {"LUSTER 2", "SPHERE A, B AT 0, 0, 0 SIZE 0.8", " COLOR 24"})};
  d.action_lines = {"COMPILE"};
  d.camera_lines = camera_lines;
  d.light_lines = light_lines;
  return d;
}

// A floor drawn as a swept plane, with a word marked on it.
editors::ObjectDocument floor(const startup::ColorChart& chart) {
  editors::ObjectDocument d = editors::new_object_document("FLOOR", chart);
  editors::set_field(d.description[0], "A floor with a word on it");
  // Y = -4.4 is also the height of the globe's STAND disk; move both together to keep the globe
  // standing on the floor.
  d.parts = {group("PLANE", {"LUSTER 1", "TEXT U, V AT -6, 2.5 SIZE 2.4, 3", "DRAW V = -9 TO 9",
                             " DRAW U = -10 TO 10", "  COLOR 107", "  PRINT \"ORBIT\"",
                             "   COLOR 201", "  X = U", "  Y = -4.4", "  Z = V"})};
  d.action_lines = {"MODE 50", "COMPILE"};
  d.camera_lines = camera_lines;
  d.light_lines = light_lines;
  return d;
}

// The frame count and the moon's mode come in as text because they go into the document as text.
// The three group names are those of the object documents built above and must stay equal to them.
editors::AnimationDocument animation(const startup::ColorChart& chart, std::string_view name,
                                     std::string_view frames, std::string_view moon_mode) {
  editors::AnimationDocument d = editors::new_animation_document(name, chart);
  editors::set_field(d.description[0], "The globe turns, the moon goes round");
  d.objects = {
      group("FLOOR", {"MODE 50", "COMPILE"}),
      group("GLOBE", {"MODE 10", "ROTATE Y, TIME * 0.5", "COMPILE"}),
      group("MOON",
            {"MODE " + std::string(moon_mode), "SHIFT Y, 1.5", "POLAR Y, 5.5, TIME", "COMPILE"}),
  };
  d.camera_lines = camera_lines;
  d.light_lines = light_lines;
  editors::set_field(d.start_time, "0");
  editors::set_field(d.time_increment, "0.25");
  editors::set_field(d.frame_count, frames);
  return d;
}

// The pixels stay palette indices; only the chart is converted, each 6-bit component being widened
// to 8 bits in the chart's order.
platform::IndexedImage picture(const render::Screen& screen, const startup::ColorChart& chart) {
  platform::IndexedImage image{
      render::screen_width, render::screen_height, {screen.begin(), screen.end()}, {}};
  for (const platform::Rgb6& c : chart) {
    image.palette.push_back(
        {platform::to_8bit(c.red), platform::to_8bit(c.green), platform::to_8bit(c.blue)});
  }
  return image;
}

// Stands in for a user at the keyboard: it keeps the first code raised and from then on reports a
// key as waiting. Zero means that nothing has been raised.
class QuietChannel : public platform::BreakChannel {
 public:
  void raise(int code) override {
    // Later codes are dropped, so the number printed after a stop is the first cause and not
    // something that followed from it.
    if (pending == 0) pending = code;
  }
  bool key_waiting() override { return pending != 0; }
  int pending = 0;
};

bool save_png(const fs::path& path, const render::Screen& screen,
              const startup::ColorChart& chart) {
  std::string error;
  if (platform::write_png(path, picture(screen, chart), error)) return true;
  std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
  return false;
}

// The object display of GLOBE and frames 0, 8 and 16 of ORBIT, drawn from the files written.
bool preview(const fs::path& examples, const fs::path& out, startup::Environment& environment,
             const editors::ObjectDocument& object, const editors::AnimationDocument& orbit) {
  fs::create_directories(out / "video");
  environment.start_directory = out;
  // The directories are set before the runner inputs are built from the environment: the examples
  // just written become the work directory, and the video goes below the preview directory.
  startup::set_directory(environment.work_directory, fs::absolute(examples).string());
  startup::set_directory(environment.video_directory, (out / "video").string());
  const editors::RunnerInputs inputs(environment);

  QuietChannel channel;
  // The display job is filled with the parts of the document in memory. The animation job further
  // down has no parts, only the object names and their action lines.
  runners::DisplayJob job;
  job.object.name = editors::field_text(object.name);
  for (const auto& part : object.parts)
    job.object.parts.push_back({editors::field_text(part.name), part.lines});
  job.action_lines = object.action_lines;
  job.camera_lines = object.camera_lines;
  job.light_lines = object.light_lines;
  job.frame_colour = 40;
  const runners::DisplayOutcome shown =
      runners::display_picture(job, inputs.runner(), environment.draw_state, channel, {});
  // A broken display ends the preview before the animation is tried, with the raised code and the
  // messages left in the draw state.
  if (shown.broken) {
    std::fprintf(stderr, "display stopped with code %d: %s %s\n", channel.pending,
                 environment.draw_state.run_message.c_str(),
                 environment.draw_state.line_message.c_str());
    return false;
  }
  // A PNG that cannot be written does not stop the preview; the failure is remembered and returned
  // at the end.
  bool ok = save_png(out / "GLOBE.png", shown.screen, object.chart);

  runners::AnimationJob compile;
  compile.video_name = orbit.output_name;
  for (const auto& entry : orbit.objects)
    compile.objects.push_back({editors::field_text(entry.name), entry.lines});
  compile.camera_lines = orbit.camera_lines;
  compile.light_lines = orbit.light_lines;
  compile.increment = 0.25f;
  // Counting from 0, 17 frames are just enough to reach frame 16, the last one saved. The document
  // itself asks for 40.
  compile.frames = 17;
  compile.chart = orbit.chart;
  // Clears the video of an earlier preview. It is no error if there is none.
  fs::remove(out / "video" / "ORBIT.VDO");
  runners::CompileHooks hooks;
  hooks.frame_drawn = [&](int frame, const render::Screen& screen) {
    // Only every eighth frame is saved. save_png stands to the left of the && so that it still
    // runs after an earlier picture has failed.
    if (frame % 8 == 0)
      ok = save_png(out / ("ORBIT_" + std::to_string(frame) + ".png"), screen, orbit.chart) && ok;
  };
  const runners::CompileOutcome done = runners::compile_frames(
      compile, {}, inputs.directories(), inputs.runner(), environment.draw_state, channel, hooks);
  if (done.broken) {
    std::fprintf(stderr, "compile stopped in frame %d (%s) with code %d: %s %s line %d\n",
                 done.frame_counter, done.object_name.c_str(), channel.pending,
                 environment.draw_state.run_message.c_str(),
                 environment.draw_state.line_message.c_str(), environment.draw_state.current_line);
    return false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Accepts either the directory alone or exactly three arguments with --preview in the middle.
  // Wrong usage returns 2, a failure while working returns 1.
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
    std::fputs("usage: korvand_examples DIRECTORY [--preview PNG_DIRECTORY]\n", stderr);
    return 2;
  }
  const fs::path directory = argv[1];
  std::error_code ec;
  // The form with an error code does not throw, and a directory that already exists is fine.
  fs::create_directories(directory, ec);
  startup::Environment environment;
  startup::decode_configuration(environment, startup::default_configuration());
  startup::decode_font(environment, startup::default_font());
  environment.chart = startup::decode_color_chart(startup::default_color_chart());
  // A reference into the environment, so the chart has to be decoded before this point: every
  // document below is built with it.
  const startup::ColorChart& chart = environment.chart;

  // The globe must stay first, because the preview is given objects[0].
  const editors::ObjectDocument objects[] = {globe(chart), moon(chart), floor(chart)};
  // Both animations share the same scene. They differ in name, in length, 40 frames against 500,
  // and in the moon's mode, 8 against 0.
  const editors::AnimationDocument orbit = animation(chart, "ORBIT", "40", "8");
  const editors::AnimationDocument bench = animation(chart, "BENCH", "500", "0");
  std::string error;
  for (const editors::ObjectDocument& d : objects) {
    const fs::path path = directory / (editors::field_text(d.name) + ".WBJ");
    if (!editors::write_object_file(path, d, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  // Looping over pointers avoids copying the documents into the braced list.
  for (const editors::AnimationDocument* d : {&orbit, &bench}) {
    const fs::path path = directory / (editors::field_text(d->name) + ".WNM");
    if (!editors::write_animation_file(path, *d, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  // The preview comes last because it uses the directory of files written above. Its own directory
  // is made absolute before it is stored in the environment.
  if (argc == 4 && !preview(directory, fs::absolute(argv[3]), environment, objects[0], orbit)) {
    return 1;
  }
  return 0;
}
