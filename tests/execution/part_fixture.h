#pragma once
// What the executor tests share: a break channel with scripted keys, the user font of the
// built-in defaults, a mesh recorder, and one object part run from its text lines.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "environment/environment.h"
#include "execution/executor.h"
#include "execution/text_regions.h"
#include "language/blocks.h"
#include "language/variables.h"
#include "platform/break_channel.h"
#include "render/camera.h"
#include "render/render_target.h"

namespace korvand::execution::testing {

// First push wins. A key "typed" after a number of polls stands for the user at the keyboard.
// The answers are what the user types once something waits for a key: they all arrive at the
// first wait and are read in order; with none left a wait is answered with Esc.
class ScriptedChannel : public platform::BreakChannel {
 public:
  void raise(int code) override {
    raised.push_back(code);
    if (!pending) pending = code;
  }
  bool key_waiting() override {
    ++polls;
    if (!pending && type_after_polls > 0 && polls >= type_after_polls) pending = typed_key;
    return pending.has_value() || !typed.empty();
  }
  int wait_key() override {
    ++waits;
    if (on_wait) on_wait();
    typed.insert(typed.end(), answers.begin(), answers.end());
    answers.clear();
    if (pending) {
      const int key = *pending;
      pending.reset();
      return key;
    }
    if (typed.empty()) return 27;
    const int key = typed.front();
    typed.pop_front();
    return key;
  }

  std::optional<int> pending;
  std::vector<int> raised;
  std::deque<int> answers;
  std::deque<int> typed;
  long polls = 0;
  long type_after_polls = 0;  // 0: the user never types
  int typed_key = ' ';
  int waits = 0;
  std::function<void()> on_wait;
};

// The glyphs of the built-in font, as the runner hands them to the executor.
class DefaultFont {
 public:
  DefaultFont() {
    environment::decode_font(environment_, environment::default_font());
    for (std::size_t k = 0; k < glyph_count; ++k) {
      auto& glyph = environment_.glyphs[k];
      if (glyph) lines_[k] = {&glyph->tokens, &glyph->text};
    }
  }
  DefaultFont(const DefaultFont&) = delete;
  DefaultFont& operator=(const DefaultFont&) = delete;

  Font font() const { return lines_; }
  const environment::Environment& environment() const { return environment_; }

 private:
  environment::Environment environment_;
  std::array<GlyphLine, glyph_count> lines_{};
};

class MeshRecorder : public MeshObserver {
 public:
  struct Triangle {
    render::Point3 p0, p1, p2;
  };
  struct Line {
    render::Point3 a, b;
  };
  void triangle(const render::Point3& p0, const render::Point3& p1,
                const render::Point3& p2) override {
    triangles.push_back({p0, p1, p2});
  }
  void line(const render::Point3& a, const render::Point3& b) override { lines.push_back({a, b}); }
  void point(const render::Point3& p) override { points.push_back(p); }

  std::vector<Triangle> triangles;
  std::vector<Line> lines;
  std::vector<render::Point3> points;
};

// One object part: the lines are tokenised and linked as the runner does, then executed with
// a camera at the origin looking along +z (focus 0.6, aspect 0.8).
class PartFixture {
 public:
  PartFixture() {
    render::set_camera_scales(camera, render::default_focus, render::default_aspect);
    draw_state.colour = 15;
    draw_state.luster = 1;
    draw_state.mode = 8;
    context.picture = target->screen;
  }
  PartFixture(const PartFixture&) = delete;
  PartFixture& operator=(const PartFixture&) = delete;

  int run(std::initializer_list<std::string> text) { return run(std::vector<std::string>(text)); }
  int run(const std::vector<std::string>& text) {
    lines.clear();
    for (const std::string& line : text) {
      language::DetailLine detail{line, {}};
      auto tokens = language::tokenize_line(detail.text);
      EXPECT_TRUE(tokens.has_value()) << line;
      detail.tokens = tokens.value_or(language::TokenLine(1));
      lines.push_back(std::move(detail));
    }
    EXPECT_TRUE(language::link_blocks(draw_state, lines, channel));
    EXPECT_TRUE(language::link_draw_loops(draw_state, lines, channel));
    PartInputs inputs{draw_state, &globals,    context, *target, camera,
                      placement,  font.font(), {},      &mesh};
    return execute_object_part(lines, inputs);
  }

  // The value of a global the part set; fails the test when there is none.
  float global(std::string_view name) const {
    for (int k = 0; k < globals.global_count; ++k) {
      if (std::string_view(globals.global_names[static_cast<std::size_t>(k)].data()) == name) {
        return globals.global_values[static_cast<std::size_t>(k)];
      }
    }
    ADD_FAILURE() << "no global " << name;
    return -12345.0f;
  }
  bool has_global(std::string_view name) const {
    for (int k = 0; k < globals.global_count; ++k) {
      if (std::string_view(globals.global_names[static_cast<std::size_t>(k)].data()) == name) {
        return true;
      }
    }
    return false;
  }
  // Colour of the pixel at column x, row y from the top.
  std::uint8_t pixel(int x, int y) const {
    return target->screen[static_cast<std::size_t>(y * render::screen_width + x)];
  }
  int lit_pixels() const {
    int lit = 0;
    for (std::uint8_t p : target->screen) lit += p != 0;
    return lit;
  }

  ScriptedChannel channel;
  language::RunContext context{channel, {}, {}};
  language::DrawState draw_state;
  language::AnimationGlobals globals;
  std::unique_ptr<render::RenderTarget> target = render::make_render_target();
  render::CameraView camera;
  render::PositionList placement;
  DefaultFont font;
  MeshRecorder mesh;
  std::vector<language::DetailLine> lines;
};

}  // namespace korvand::execution::testing
