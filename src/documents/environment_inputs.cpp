/*
 * Gathers what a display or compile reads from the environment into one object of texts, glyph
 * pointers and directories, and turns an animation document into the job that a compile runs. The
 * settings and glyph tables are filled first, because the runner's members are built from them.
 */
#include "documents/environment_inputs.h"

#include <cstdlib>

namespace korvand::documents {

using environment::Setting;

RunnerInputs::RunnerInputs(environment::Environment& environment) {
  const Setting order[] = {Setting::object_color,     Setting::object_luster,
                           Setting::object_quality,   Setting::system_draw_mode,
                           Setting::system_wire_mode, Setting::system_fast_mode};
  for (std::size_t k = 0; k < settings_.size(); ++k) {
    settings_[k] = environment::setting_text(environment, order[k]);
  }
  runner_.settings = {settings_[0], settings_[1], settings_[2],
                      settings_[3], settings_[4], settings_[5]};
  // A glyph that is not there keeps its empty entry, so glyph k stays at index k.
  for (std::size_t k = 0; k < glyphs_.size(); ++k) {
    auto& glyph = environment.glyphs[k];
    if (glyph) glyphs_[k] = {&glyph->tokens, &glyph->text};
  }
  runner_.font = glyphs_;
  // Each directory is learnt by changing to it and reading current_directory. The work directory
  // comes last, because the environment is left there.
  environment::to_start_directory(environment);
  directories_.start = environment.current_directory;
  environment::to_video_directory(environment);
  directories_.video = environment.current_directory;
  environment::to_work_directory(environment);
  directories_.work = environment.current_directory;
  runner_.work_directory = directories_.work;
}

runners::AnimationJob animation_job(const AnimationDocument& document) {
  runners::AnimationJob job;
  job.video_name = document.output_name;
  for (const DetailGroup& entry : document.objects) {
    job.objects.push_back({field_text(entry.name), entry.lines});
  }
  job.camera_lines = document.camera_lines;
  job.light_lines = document.light_lines;
  // strtof takes the leading number of the text and gives 0 when there is none.
  job.start_time = std::strtof(field_text(document.start_time).c_str(), nullptr);
  job.increment = std::strtof(field_text(document.time_increment).c_str(), nullptr);
  job.frames = field_integer(field_text(document.frame_count));
  job.chart = document.chart;
  return job;
}

}  // namespace korvand::documents
