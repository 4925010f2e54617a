// Renders a gallery of small object parts (every draw loop, text on surfaces, marks, the user
// font) through the executor into PNG files, with the default colour chart and no lighting, so
// that what the loops draw can be looked at.
//
//   korvand_pictures DIRECTORY [--zoom N] [SCENE...]
//
// Without scene names every scene is drawn; each becomes DIRECTORY/SCENE.png.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "environment/environment.h"
#include "execution/executor.h"
#include "language/blocks.h"
#include "platform/break_channel.h"
#include "platform/picture.h"
#include "render/camera.h"
#include "render/render_target.h"

namespace {

using namespace korvand;

// Draws a fixed table of small programs, one picture each, and writes the results as indexed PNG
// files. For each chosen entry, main makes a new render target, draw_scene tokenises, links and
// runs the text lines against it, and picture turns the target's screen into an enlarged image
// with a palette. The decoded font is the one input shared between scenes; it is built once and
// passed as const. Linking has to succeed before a scene is run, and a scene that fails is
// reported without stopping the ones after it.
struct Scene {
  // Views a string literal from the table, so it owns nothing. A command line argument selects the
  // scene only when it equals this text exactly.
  std::string_view name;
  // Narrowed to 16 bits when draw_scene copies it into the draw state, so values must fit that
  // range.
  int mode;
  std::vector<std::string> lines;
};

// The camera looks along +z from the origin; each scene moves its part out to z = 10 or so.
const std::vector<Scene>& scenes() {
  // One leading space marks each level of nesting, so the spaces inside the strings matter. The
  // font scenes fill E, F and G with 16 consecutive codes each and H with 15, because the IF skips
  // I = 15: 33 to 48, 49 to 64, 65 to 80 and 81 to 95, 63 in all. Each array is declared one
  // element longer than what is stored in it. In font_sheet the offsets centre the sheet: U from 0
  // to 16 gives X from -2.88 to 2.88, and V from 0 to 6.4 gives Y from -1.44 to 1.44.
  static const std::vector<Scene> all = {
      {"draw_polyline",
       24,
       {"COLOR 40", "SHIFT Z, 16", "ROTATE X, 0.5", "DRAW U = 0 TO 12.566", " X = COS(U) * 3",
        " Z = SIN(U) * 3", " Y = U / 3 - 2"}},
      {"grid_mode3",
       3,
       {"SHIFT Z, 15", "ROTATE X, -0.9", "ROTATE Z, 0.3", "DRAW V = -3 TO 3", " DRAW U = -3 TO 3",
        "  COLOR 148 + INT((U + V + 6) * 0.9)", "  X = U", "  Y = V", "  Z = 0"}},
      {"grid_mode3_wire",
       3,
       {"WIRE", "SHIFT Z, 15", "ROTATE X, -0.9", "ROTATE Z, 0.3", "DRAW V = -3 TO 3",
        " DRAW U = -3 TO 3", "  COLOR 100", "  X = U", "  Y = V", "  Z = 0"}},
      {"solid_three_slot",
       4,
       {"SHIFT Z, 17", "ROTATE X, 0.6", "ROTATE Y, 0.7", "DRAW W = -2 TO 2", " DRAW V = -2 TO 2",
        "  DRAW U = -2 TO 2", "   COLOR 52 + INT((U + 2) * 1.5 + (V + 2) * 0.5 + W)", "   X = U",
        "   Y = V + SIN(U) * 0.3", "   Z = W"}},
      {"disk_annulus",
       16,
       {"SHIFT Z, 18", "ROTATE X, -0.5", "DISK A, B, C, D AT 0, 0 SIZE 1.5, 3.5",
        " COLOR 116 + INT(C * 2)", " X = A", " Y = B", " Z = 0"}},
      {"disk_octagon",
       8,
       {"SHIFT Z, 18", "DISK A, B, C, D AT 0, 0 SIZE 0, 3.5", " COLOR 72 + INT(D + 3.2)", " X = A",
        " Y = B", " Z = 0"}},
      {"cylinder",
       16,
       {"SHIFT Z, 22", "ROTATE X, 0.5", "CYLINDER A, B, C, D AT -2.5, 0, 0 SIZE 5, 3, 1.5",
        " COLOR 148 + INT(D * 1.2 + 4)", " Y = A", " X = B", " Z = C"}},
      {"sphere_mode6",
       6,
       {"SHIFT Z, 18", "ROTATE X, 0.4", "SPHERE A, B AT 0, 0, 0 SIZE 3.5",
        " COLOR 36 + INT((B + 1.6) * 3)"}},
      {"sphere_mode0",
       0,
       {"SHIFT Z, 18", "ROTATE X, 0.4", "SPHERE A, B AT 0, 0, 0 SIZE 3.5",
        " COLOR 36 + INT((B + 1.6) * 3)"}},
      {"print_cylinder",
       0,
       {"SHIFT Z, 9", "ROTATE X, 0.3", "TEXT D, A AT 0.471, -0.28 SIZE 0.2, 0.56",
        "CYLINDER A, B, C, D AT -0.8, 0, 0 SIZE 1.6, 2, 2", " COLOR 20", " PRINT \"KORVAND 3D!\"",
        "  COLOR 44", " Y = A", " X = -B", " Z = C"}},
      {"mark_hole",
       0,
       {"SHIFT Z, 18", "ROTATE X, -0.6", "DRAW V = -3 TO 3", " DRAW U = -4 TO 4", "  COLOR 152",
        "  MARK U, V : 0, 0 \xae 3, 2.4 \xfe 0, 0 \xaf 1.6, 1.1 "
        "\xef -4, 3 \x10 -4, 1.6 \x11 -2.6, 1.6 \x11 -4, 3",
        "   COLOR 72", "  X = U", "  Y = V", "  Z = 0"}},
      // The 63 glyphs of the user font, four rows of 16 characters printed from CHAR arrays
      // (a string literal cannot hold the quote).
      {"font_sheet",
       0,
       {"CHAR E[17]",
        "CHAR F[17]",
        "CHAR G[17]",
        "CHAR H[16]",
        "FOR I = 0 TO 15",
        " E[I] = 33 + I",
        " F[I] = 49 + I",
        " G[I] = 65 + I",
        " IF I < 15 LET H[I] = 81 + I",
        "SHIFT Z, 10",
        "DRAW V = 0 TO 6.4",
        " DRAW U = 0 TO 16",
        "  COLOR 20",
        "  TEXT U, V AT 0, 4.8 SIZE 1, 1.4",
        "  PRINT E$",
        "   COLOR 44",
        "  TEXT U, V AT 0, 3.2 SIZE 1, 1.4",
        "  PRINT F$",
        "   COLOR 44",
        "  TEXT U, V AT 0, 1.6 SIZE 1, 1.4",
        "  PRINT G$",
        "   COLOR 44",
        "  TEXT U, V AT 0, 0 SIZE 1, 1.4",
        "  PRINT H$",
        "   COLOR 44",
        "  X = U * 0.36 - 2.88",
        "  Y = V * 0.45 - 1.44",
        "  Z = 0"}},
      // The glyphs again, around a cylinder: four rows of 16 on the half that faces the camera.
      {"font_cylinder",
       0,
       {"CHAR E[17]",
        "CHAR F[17]",
        "CHAR G[17]",
        "CHAR H[16]",
        "FOR I = 0 TO 15",
        " E[I] = 33 + I",
        " F[I] = 49 + I",
        " G[I] = 65 + I",
        " IF I < 15 LET H[I] = 81 + I",
        "SHIFT Z, 9",
        "ROTATE X, 0.15",
        "CYLINDER A, B, C, D AT -1.4, 0, 0 SIZE 2.8, 2.2, 2.2",
        " COLOR 20",
        " TEXT D, A AT 0.45, 0.72 SIZE 0.14, 0.6",
        " PRINT E$",
        "  COLOR 44",
        " TEXT D, A AT 0.45, 0.04 SIZE 0.14, 0.6",
        " PRINT F$",
        "  COLOR 44",
        " TEXT D, A AT 0.45, -0.64 SIZE 0.14, 0.6",
        " PRINT G$",
        "  COLOR 44",
        " TEXT D, A AT 0.45, -1.32 SIZE 0.14, 0.6",
        " PRINT H$",
        "  COLOR 44",
        " Y = A",
        " X = -B",
        " Z = C"}},
  };
  return all;
}

// The entries of lines point at tokens and text held through environment, so they are usable only
// while that environment lives and its glyphs stay in place. Pass a Font by reference, as main
// does.
struct Font {
  environment::Environment environment;
  std::array<execution::GlyphLine, execution::glyph_count> lines{};

  Font() {
    environment::decode_font(environment, environment::default_font());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // A slot without a glyph keeps its value-initialised entry from the declaration of lines.
      if (auto& glyph = environment.glyphs[k]) lines[k] = {&glyph->tokens, &glyph->text};
    }
  }
};

// Runs one scene into target and returns true on success; otherwise error receives the text that
// main prints. The channel, globals, draw state, camera and placement are all local, so no setting
// made by one scene carries over to the next.
bool draw_scene(const Scene& scene, const Font& font, render::RenderTarget& target,
                std::string& error) {
  platform::QuietChannel channel;
  language::RunContext context{channel, target.screen, {}};
  language::AnimationGlobals globals;
  language::DrawState draw_state;
  draw_state.colour = 40;
  draw_state.luster = 1;
  draw_state.quality = 5.0f;
  draw_state.mode = static_cast<std::int16_t>(scene.mode);
  render::CameraView camera;
  render::set_camera_scales(camera, render::default_focus, render::default_aspect);
  render::PositionList placement;

  std::vector<language::DetailLine> lines;
  for (const std::string& text : scene.lines) {
    language::DetailLine line{text, {}};
    // The tokens are made from the copy of the text that line already holds. A line that cannot be
    // tokenised gets a TokenLine(1) instead, so lines keeps one entry per source line and its
    // indices still match the scene's text.
    line.tokens = language::tokenize_line(line.text).value_or(language::TokenLine(1));
    lines.push_back(std::move(line));
  }
  // The draw loops are linked only if linking the blocks succeeded, since the second call is
  // skipped after a failure. Either failure leaves its explanation in line_message.
  if (!language::link_blocks(draw_state, lines, channel) ||
      !language::link_draw_loops(draw_state, lines, channel)) {
    error = draw_state.line_message;
    return false;
  }
  execution::PartInputs inputs{draw_state, &globals,   context, target, camera,
                               placement,  font.lines, {},      nullptr};
  const int stopped = execution::execute_object_part(lines, inputs);
  if (channel.code() != 0) {
    error = "code " + std::to_string(channel.code()) + " at line " + std::to_string(stopped + 1) +
            ": " + draw_state.line_message + draw_state.run_message;
    return false;
  }
  return true;
}

// Enlarges the screen by repeating each pixel as a zoom by zoom square. Pixels stay palette
// indices and are never blended, so edges remain sharp. The divisions need zoom to be at least 1,
// which main checks.
platform::IndexedImage picture(const render::Screen& screen, int zoom) {
  const environment::ColorChart chart =
      environment::decode_color_chart(environment::default_color_chart());
  platform::IndexedImage image;
  image.width = render::screen_width * zoom;
  image.height = render::screen_height * zoom;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Integer division maps each output position back to its source pixel: with zoom 3, columns
      // 6, 7 and 8 all read source column 2.
      image.pixels[static_cast<std::size_t>(y * image.width + x)] =
          screen[static_cast<std::size_t>((y / zoom) * render::screen_width + x / zoom)];
    }
  }
  // The palette keeps the chart's order, because the pixels copied above are used as indices into
  // it.
  for (const platform::Rgb6& c : chart) {
    image.palette.push_back(
        {platform::to_8bit(c.red), platform::to_8bit(c.green), platform::to_8bit(c.blue)});
  }
  return image;
}

// Returns the exit status for a bad command line, 2, so that main can return it directly and
// callers can tell it from the 1 given for failed scenes.
int usage() {
  std::fputs("usage: korvand_pictures DIRECTORY [--zoom N] [SCENE...]\nscenes:", stderr);
  // The names are string views, so their length is passed explicitly instead of relying on a
  // terminating zero.
  for (const Scene& scene : scenes())
    std::fprintf(stderr, " %.*s", static_cast<int>(scene.name.size()), scene.name.data());
  std::fputs("\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::filesystem::path directory = argv[1];
  int zoom = 1;
  std::vector<std::string_view> wanted;
  for (int k = 2; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (argument == "--zoom" && k + 1 < argc) {
      const std::string_view value = argv[++k];
      // The range test reads zoom after the conversion has stored it; both a failed conversion and
      // a value outside 1 to 8 end in the usage text.
      if (std::from_chars(value.data(), value.data() + value.size(), zoom).ec != std::errc() ||
          zoom < 1 || zoom > 8) {
        return usage();
      }
    } else {
      wanted.push_back(argument);
    }
  }
  const Font font;
  int failures = 0;
  for (const Scene& scene : scenes()) {
    // With no names given every scene passes. Otherwise scenes are drawn in table order, whatever
    // the order of the arguments, and a name given twice still draws once.
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), scene.name) == wanted.end()) {
      continue;
    }
    // A new target for each scene keeps what an earlier scene drew out of the next picture.
    std::unique_ptr<render::RenderTarget> target = render::make_render_target();
    std::string error;
    const std::filesystem::path file = directory / (std::string(scene.name) + ".png");
    // The image is built and written only if drawing succeeded, so a failed scene writes no file
    // from here. Whichever step fails fills error for the message below.
    if (!draw_scene(scene, font, *target, error) ||
        !platform::write_png(file, picture(target->screen, zoom), error)) {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(scene.name.size()), scene.name.data(),
                   error.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
