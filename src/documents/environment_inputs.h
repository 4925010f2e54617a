#pragma once
// What the runners take from the Environment: the drawing settings as text, the user font as
// the executor reads it and the directories of a compile. Built once per display or compile;
// it points into the environment, which must outlive it. And the job an animation document
// describes.

#include <array>
#include <string>

#include "documents/documents.h"
#include "environment/environment.h"
#include "execution/text_regions.h"
#include "runners/compile.h"
#include "runners/runners.h"

namespace korvand::documents {

class RunnerInputs {
 public:
  // Leaves the environment in its work directory.
  explicit RunnerInputs(environment::Environment& environment);
  RunnerInputs(const RunnerInputs&) = delete;
  RunnerInputs& operator=(const RunnerInputs&) = delete;

  const runners::RunnerEnvironment& runner() const { return runner_; }
  const runners::CompileDirectories& directories() const { return directories_; }

 private:
  std::array<std::string, 6> settings_;
  std::array<execution::GlyphLine, execution::glyph_count> glyphs_{};
  runners::RunnerEnvironment runner_;
  runners::CompileDirectories directories_;
};

// The frames, times, objects and sections of the document, as the compile takes them.
runners::AnimationJob animation_job(const AnimationDocument& document);

}  // namespace korvand::documents
