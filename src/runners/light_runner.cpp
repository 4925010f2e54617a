// The light details, run once for every lit pixel of the finished picture. Nothing here may
// allocate per pixel: up to 64000 pixels a frame run the whole section.
//
// Most light details give every pixel the same terms: constants and frame values, with no value
// carried from one pixel to the next. Those run once, at the first lit pixel, into a list of
// terms that every pixel then sums; the rest run at every pixel.

#include <array>
#include <optional>
#include <vector>

#include "render/lighting.h"
#include "runners/runner_lines.h"

namespace korvand::runners {
namespace {

namespace keyword = language::keyword;
namespace code = language::code;

// The per-pixel values of the light lines.
struct PixelLight {
  PixelLight(int pixel_index, int pixel_luster) : pixel(pixel_index), luster(pixel_luster) {}

  int pixel = 0;
  int luster = 0;
  float total = 0.0f;
  float radial = 0.0f;
  float intensity = 1.0f;
  float specular = 4.0f;
  std::optional<render::SurfaceFrame> surface;      // made at the pixel's first LIGHT
  std::vector<render::LightTerm>* terms = nullptr;  // when given, the terms are kept there too
};

struct LightRun {
  std::span<language::DetailLine> lines;
  FrameContext& frame;
  language::VariableSet set;
  const render::PixelRays& rays;
};

// A value that must not be below 0; false (and the error raised) when it is.
bool at_least_zero(LightRun& run, float value, std::string_view message) {
  if (run.set.errors != 0 || value >= 0.0f) return true;
  detail::statement_error(run.frame, message);
  return false;
}

void add_light(LightRun& run, PixelLight& light, const render::LightSource& source) {
  if (light.terms) {
    light.terms->push_back(
        {false, light.intensity, source, light.radial, render::highlight_reach(source.specular)});
  }
  if (!light.surface)
    light.surface = render::surface_frame(light.pixel, run.frame.target, run.rays);
  light.total += light.intensity *
                 render::light_contribution(*light.surface, light.luster, source, light.radial);
}

// LIGHT CAMERA | LIGHT x , y , z
void light_line(LightRun& run, language::LineRef ref, PixelLight& light) {
  if (ref.code(1) == keyword::camera) {
    add_light(run, light, {0.0f, 0.0f, 0.0f, light.specular});
    return;
  }
  render::Point3 world;
  std::size_t next = language::evaluate_expression(ref, 1, run.set);
  world.x = run.set.value;
  if (ref.code(next) == language::symbol::comma) ++next;
  next = language::evaluate_expression(ref, next, run.set);
  world.y = run.set.value;
  if (ref.code(next) == language::symbol::comma) ++next;
  language::evaluate_expression(ref, next, run.set);
  world.z = run.set.value;
  if (run.set.errors != 0) return;
  add_light(run, light, render::light_position(world, run.frame.camera, light.specular));
}

// False when the line's value was out of range.
bool run_line(LightRun& run, int index, detail::LineWalk& walk, PixelLight& light) {
  language::DetailLine& line = run.lines[static_cast<std::size_t>(index)];
  language::LineRef ref = line.ref();
  switch (detail::first_code(line)) {
    case keyword::light:
      light_line(run, ref, light);
      return true;
    case keyword::intensity: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Intensity minimum 0")) return false;
      light.intensity = value;
      return true;
    }
    case keyword::ambience: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Ambience minimum 0")) return false;
      if (light.terms) light.terms->push_back({true, value, {}, 0.0f});
      light.total += value;
      return true;
    }
    case keyword::specular: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Specular minimum 0")) return false;
      light.specular = 4.0f * value;
      return true;
    }
    case keyword::radial: {
      const float value = detail::expression_at(ref, 1, run.set);
      if (!at_least_zero(run, value, "Radial minimum 0")) return false;
      light.radial = value;
      return true;
    }
    case keyword::if_:
      detail::if_line(run.lines, index, 0, run.set, walk);
      return true;
    case keyword::else_:
      detail::else_line(run.lines, index, run.set, walk);
      return true;
    default:
      detail::simple_assignment_line(line, run.set);
      return true;
  }
}

// True when the pass may go on after the pixel.
bool no_key_waiting(const LightRun& run) {
  return run.frame.draw_state.fast == 1 || !run.frame.run.channel.key_waiting();
}

// All light lines for one pixel: its total, or nothing when an error ended the pass.
std::optional<float> light_pixel(LightRun& run, PixelLight light) {
  detail::LineWalk walk;
  const int count = static_cast<int>(run.lines.size());
  while (walk.index < count) {
    walk.advance = 1;
    run.frame.draw_state.current_line = static_cast<std::int16_t>(walk.index);
    if (!run_line(run, walk.index, walk, light) || detail::evaluation_error(run.frame, run.set)) {
      return std::nullopt;
    }
    walk.index += walk.advance;
  }
  if (!no_key_waiting(run)) return std::nullopt;
  return light.total;
}

// The letter a line assigns, from the token at index: 0 when the assignment is of another kind
// (an array element, a string, a global).
std::uint8_t assigned_letter(const language::TokenLine& tokens, std::size_t index) {
  if (index + 1 >= tokens.size() || !language::is_letter_code(tokens[index].code)) return 0;
  return tokens[index + 1].code == language::symbol::equal ? tokens[index].code : 0;
}

}  // namespace

bool same_light_for_every_pixel(std::span<const language::DetailLine> lines) {
  constexpr int none = -1;
  // Per letter: the first line that assigns it wherever the walk goes, and whether any does.
  std::array<int, language::letter_count> sure_from{};
  std::array<bool, language::letter_count> assigned{};
  sure_from.fill(none);
  std::vector<bool> conditional(lines.size(), false);
  // Which letters each line assigns (one at most), found before the reads are judged.
  std::vector<std::uint8_t> writes(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const language::TokenLine& tokens = lines[i].tokens;
    const std::uint8_t first = detail::first_code(lines[i]);
    if (first == code::name || first == keyword::set) return false;  // a global carried on
    std::uint8_t letter = 0;
    if (language::is_letter_code(first)) {
      letter = assigned_letter(tokens, 0);
      if (letter == 0) return false;
    } else if (first == keyword::if_ || first == keyword::else_) {
      for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].code != keyword::let) continue;
        letter = assigned_letter(tokens, t + 1);
        if (letter == 0) return false;
      }
      // Its block runs or not as the condition goes.
      const auto end = static_cast<std::size_t>(detail::block_end(tokens));
      for (std::size_t k = i + 1; k < end && k < lines.size(); ++k) conditional[k] = true;
    }
    writes[i] = letter;
    if (letter == 0) continue;
    const std::size_t l = letter - 'A';
    assigned[l] = true;
    const bool sure = language::is_letter_code(first) && !conditional[i];
    if (sure && sure_from[l] == none) sure_from[l] = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const language::TokenLine& tokens = lines[i].tokens;
    const bool assignment_line = language::is_letter_code(detail::first_code(lines[i]));
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const std::uint8_t c = tokens[t].code;
      // Random numbers and the picture's pixels differ from pixel to pixel.
      if (c == code::rnd || c == keyword::pixel || c == keyword::zbuffer) return false;
      if (!language::is_letter_code(c)) continue;
      const bool target = c == writes[i] && tokens[t + 1].code == language::symbol::equal &&
                          (t == 0 ? assignment_line : tokens[t - 1].code == keyword::let);
      if (target) continue;
      const std::size_t l = c - 'A';
      // A letter read before this pixel's own walk has set it holds the last pixel's value.
      if (assigned[l] && !(sure_from[l] != none && sure_from[l] < static_cast<int>(i))) {
        return false;
      }
    }
  }
  return true;
}

void run_light_details(std::span<language::DetailLine> lines, FrameContext& frame) {
  language::DrawState& d = frame.draw_state;
  d.run_message = std::string(light_error);
  const render::PixelRays rays(frame.camera);
  LightRun run{lines, frame, language::create_variable_set(&frame.globals, frame.run), rays};
  language::link_blocks(d, lines, frame.run.channel);
  d.current_line = -1;
  if (frame.run.channel.key_waiting()) return;
  if (!same_light_for_every_pixel(lines)) {
    render::light_pass(frame.target, [&run](int pixel, int luster) {
      return light_pixel(run, {pixel, luster});
    });
    return;
  }
  std::vector<render::LightTerm> terms;
  terms.reserve(lines.size());
  bool first = true;
  int rest = -1;  // where the pass of the terms takes over
  // The first lit pixel runs the lines and keeps their terms; the pixels after it sum those.
  render::light_pass_by_groups(frame.target, [&](int pixel, int luster) -> std::optional<float> {
    if (!first) {
      rest = pixel;
      return std::nullopt;
    }
    first = false;
    PixelLight light{pixel, luster};
    light.terms = &terms;
    return light_pixel(run, light);
  });
  if (rest >= 0) {
    render::terms_light_pass(frame.target, terms, rays, rest,
                             [&run] { return no_key_waiting(run); });
  }
}

}  // namespace korvand::runners
