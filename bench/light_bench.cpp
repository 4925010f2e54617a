// A lit scene through the whole frame, against a floor drawn by hand. The scene is a sphere, a
// cylinder and a disc in drawing mode 24, luster 2, under one light at the camera: 25 frames of
// 320 x 200 through the camera, action and light details, as a compile runs them (without the
// video file). The floor is a plain program in this file: the same meshes, turned and
// projected alike, filled into a z-buffer and lit per pixel with the same terms (ambience, the
// Lambert cosine, the specular power of the highlight's angle).
//
//   light_bench --benchmark_counters_tabular=true
//
// Each reports milliseconds per frame; AgainstFloor runs both and reports their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "documents/environment_inputs.h"
#include "environment/environment.h"
#include "render/camera.h"
#include "render/pixels.h"
#include "render/raster.h"
#include "render/render_target.h"
#include "render/screen.h"
#include "render/transform.h"
#include "runners/runners.h"

namespace {

using namespace korvand;
using clock_type = std::chrono::steady_clock;

// Times one animated scene drawn in two ways: by the program from text lines, and by a small
// hand-written rasteriser. Details prepares an environment once and then runs the camera, action
// and light sections for each frame; Floor places each shape's vertices, fills them into colour,
// depth and normal buffers, and finally lights the pixels that were hit. The benchmarks give both
// the same times, 0 to 0.96, and turn the summed durations into milliseconds per frame. The text
// lines and Floor's numbers describe the same scene, so a change to one has to be made in the
// other.
constexpr int frames = 25;
// Bound to the scene's text: mesh to MODE 24, turn_per_time to the 0.3 in ROTATE, ambience to the
// 0.2 in AMBIENCE.
constexpr int mesh = 24;
constexpr float time_step = 0.04f;
constexpr float turn_per_time = 0.3f;
constexpr float ambience = 0.2f;
constexpr float specular_exponent = 4.0f;  // SPECULAR 1

// ---- The scene as details --------------------------------------------------------------------

const std::vector<std::string> action_lines = {"MODE 24", "SHIFT Z, 12", "ROTATE Y, TIME * 0.3",
                                               "COMPILE"};
const std::vector<std::string> light_lines = {"AMBIENCE 0.2", "LIGHT CAMERA"};

// The numbers reappear in Floor::frame: the ball's centre and radius 1.5, the drum from -1.1 over
// a length of 2.2 with radius 0.9, and the plate out to 1.4. The drum's axis coordinate A goes to
// Y, which stands it upright, and the plate's Z = B * 0.6 - 1 tilts it.
runners::RunObject scene_object() {
  runners::RunObject object;
  object.name = "SCENE";
  object.parts = {
      {"BALL", {"LUSTER 2", "SPHERE A, B AT -2.2, 0.6, 0 SIZE 1.5", " COLOR 152"}},
      {"DRUM",
       {"LUSTER 2", "CYLINDER A, B, C, D AT -1.1, 0, 0 SIZE 2.2, 0.9, 0.9", " COLOR 74", " Y = A",
        " X = B + 2.1", " Z = C"}},
      {"PLATE",
       {"LUSTER 2", "DISK A, B, C, D AT 0, 0 SIZE 0, 1.4", " COLOR 247", " X = A", " Y = B - 1.2",
        " Z = B * 0.6 - 1"}},
  };
  return object;
}

struct Details {
  Details() : inputs(prepared(environment)) {}
  // Runs in the initialiser of inputs, so that the RunnerInputs are built from an environment
  // whose configuration and font are already decoded.
  static environment::Environment& prepared(environment::Environment& e) {
    environment::decode_configuration(e, environment::default_configuration());
    environment::decode_font(e, environment::default_font());
    return e;
  }
  // The frame as a compile draws it; true when no error stopped it.
  bool frame(float time) {
    // Target, channel and camera are new for each frame, so neither pixels nor an error code carry
    // over from the one before. Their creation is part of the measured time.
    auto target = render::make_render_target();
    platform::QuietChannel channel;
    language::RunContext context{channel, target->screen, {}};
    globals.time = time;
    render::CameraView camera;
    runners::FrameContext frame{environment.draw_state, context, *target, camera, globals,
                                inputs.runner()};
    // An empty camera section.
    auto lines = runners::tokenize_section({}, channel);
    runners::run_camera_details(lines, frame);
    // The object is rebuilt and the sections tokenised again on every call, so that work counts
    // towards the frame too.
    runners::RunObject object = scene_object();
    lines = runners::tokenize_section(action_lines, channel);
    runners::run_action_details(lines, object, frame);
    // The light section comes last, once the action has drawn the shapes it lights.
    lines = runners::tokenize_section(light_lines, channel);
    runners::run_light_details(lines, frame);
    benchmark::DoNotOptimize(target->screen.data());
    return channel.code() == 0;
  }
  // Has to stay declared above inputs: members are initialised in declaration order, and inputs is
  // built from this one.
  environment::Environment environment;
  documents::RunnerInputs inputs;
  language::AnimationGlobals globals;
};

// ---- The floor --------------------------------------------------------------------------------

struct Vec {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// One vertex of the floor's meshes: camera-space point and normal.
struct Vertex {
  Vec p;
  Vec n;
};

// The three arrays take over a megabyte together, which is why the benchmarks keep a Floor on the
// heap. A pixel's normal means something only where screen is not 0, because triangle() writes the
// two together.
struct Floor {
  static constexpr int width = 320, height = 200;
  std::array<std::uint8_t, width * height> screen{};
  std::array<float, width * height> depth{};
  std::array<Vec, width * height> normal{};
  std::vector<Vertex> vertices;  // reused frame after frame
  float scale_x = 0.0f, scale_y = 0.0f;

  // Takes its scales from the program's own camera defaults, so both pictures are projected alike.
  // The reserve of 2500 vertices is well above the 625 of the sphere, the largest mesh, so filling
  // does not reallocate.
  Floor() {
    render::CameraView camera;
    render::set_camera_scales(camera, render::default_focus, render::default_aspect);
    scale_x = camera.scale_x;
    scale_y = camera.scale_y;
    vertices.reserve(4 * (mesh + 1) * (mesh + 1));
  }

  // Object space to camera space: turned about y, then shifted 12 along z.
  Vertex place(Vec p, Vec n, float angle) const {
    // The normal is turned but not shifted, being a direction. No point lies more than 3.7 from
    // the y axis, so z stays between about 8.3 and 15.7 and triangle() can divide by it without
    // clipping.
    const float c = std::cos(angle), s = std::sin(angle);
    return {{p.x * c + p.z * s, p.y, p.z * c - p.x * s + 12.0f},
            {n.x * c + n.z * s, n.y, n.z * c - n.x * s}};
  }

  // Tests each pixel centre in the triangle's bounding box by its three barycentric weights, and
  // uses the same weights to blend depth and normal.
  void triangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uint8_t colour) {
    const auto sx = [&](const Vec& p) { return p.x / p.z * scale_x + 160.0f; };
    const auto sy = [&](const Vec& p) { return 100.0f - p.y / p.z * scale_y; };
    const float x0 = sx(a.p), y0 = sy(a.p), x1 = sx(b.p), y1 = sy(b.p), x2 = sx(c.p), y2 = sy(c.p);
    // Twice the signed area. Dividing the weights by it makes them positive inside for either
    // winding, so triangles facing away are drawn as well.
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    // Happens where vertices coincide, as along the disc's inner ring, and would otherwise divide
    // by zero.
    if (area == 0.0f) return;
    // Clamping to the screen keeps the buffer index in range; a box wholly outside leaves an empty
    // loop.
    const int left = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
    const int right = std::min(width - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
    // Barycentric weights stepped along each row.
    const float inverse = 1.0f / area;
    // The change of w0 and w1 for one pixel to the right, from differentiating the formulas below
    // by px: for w0 that is (y1 - y2) / area.
    const float step0 = (y1 - y2) * inverse, step1 = (y2 - y0) * inverse;
    for (int y = top; y <= bottom; ++y) {
      const float px = static_cast<float>(left) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // Computed afresh on each row, so rounding from the steps does not build up down the
      // triangle. At vertex a this expression equals area * inverse, that is 1.
      float w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) * inverse;
      float w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) * inverse;
      // The weights advance in the loop header so that the continues below cannot skip a step.
      for (int x = left; x <= right; ++x, w0 += step0, w1 += step1) {
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        const float z = w0 * a.p.z + w1 * b.p.z + w2 * c.p.z;
        const auto k = static_cast<std::size_t>(y * width + x);
        // At equal depth the pixel drawn first stays.
        if (z >= depth[k]) continue;
        depth[k] = z;
        screen[k] = colour;
        // Blended normals are no longer of unit length; the light pass divides by their length.
        normal[k] = {w0 * a.n.x + w1 * b.n.x + w2 * c.n.x, w0 * a.n.y + w1 * b.n.y + w2 * c.n.y,
                     w0 * a.n.z + w1 * b.n.z + w2 * c.n.z};
      }
    }
  }

  // A grid of rows x columns vertices as quads of two triangles.
  void grid(int rows, int columns, std::uint8_t colour) {
    for (int i = 0; i + 1 < rows; ++i) {
      for (int j = 0; j + 1 < columns; ++j) {
        const Vertex& a = vertices[static_cast<std::size_t>(i * columns + j)];
        const Vertex& b = vertices[static_cast<std::size_t>(i * columns + j + 1)];
        const Vertex& c = vertices[static_cast<std::size_t>((i + 1) * columns + j + 1)];
        const Vertex& d = vertices[static_cast<std::size_t>((i + 1) * columns + j)];
        // Both triangles use the diagonal from a to c, so together they cover the cell.
        triangle(a, b, c, colour);
        triangle(a, c, d, colour);
      }
    }
  }

  void frame(float time) {
    // Colour 0 marks background, which works because the three shapes use 152, 74 and 247. The
    // normals need no clearing, as they are read only at pixels coloured in this frame.
    screen.fill(0);
    depth.fill(1e15f);
    const float angle = -time * turn_per_time;  // ROTATE turns from z towards x
    constexpr float pi = std::numbers::pi_v<float>;
    // The sphere.
    vertices.clear();
    // Latitude runs from pole to pole and longitude once round; column 24 repeats column 0 to
    // close the seam.
    for (int i = 0; i <= mesh; ++i) {
      const float lat = -pi / 2 + pi * static_cast<float>(i) / mesh;
      for (int j = 0; j <= mesh; ++j) {
        const float lon = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const Vec n{-std::sin(lon) * std::cos(lat), std::sin(lat), std::cos(lon) * std::cos(lat)};
        vertices.push_back(place({-2.2f + 1.5f * n.x, 0.6f + 1.5f * n.y, 1.5f * n.z}, n, angle));
      }
    }
    grid(mesh + 1, mesh + 1, 152);
    // The cylinder upright.
    vertices.clear();
    for (int i = 0; i <= 1; ++i) {
      for (int j = 0; j <= mesh; ++j) {
        const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const Vec n{std::cos(r), 0.0f, -std::sin(r)};
        vertices.push_back(
            place({2.1f + 0.9f * n.x, -1.1f + 2.2f * static_cast<float>(i), 0.9f * n.z}, n, angle));
      }
    }
    grid(2, mesh + 1, 74);
    // The disc, tilted.
    vertices.clear();
    // The cross product of the disc's two directions: a step in a moves x by 1, a step in b moves
    // y by 1 and z by 0.6. The result is (0, -0.6, 1), scaled to unit length below.
    const Vec flat = cross(Vec{1.0f, 0.0f, 0.0f}, Vec{0.0f, 1.0f, 0.6f});
    const float length = std::sqrt(dot(flat, flat));
    const Vec n{flat.x / length, flat.y / length, flat.z / length};
    // Ring 0 is the centre repeated 25 times, ring 1 the rim, so each cell is a wedge.
    for (int i = 0; i <= 1; ++i) {
      for (int j = 0; j <= mesh; ++j) {
        const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const float a = 1.4f * static_cast<float>(i) * std::cos(r);
        const float b = -1.4f * static_cast<float>(i) * std::sin(r);
        vertices.push_back(place({a, b - 1.2f, b * 0.6f - 1.0f}, n, angle));
      }
    }
    grid(2, mesh + 1, 247);
    // The light at the camera: ambience + cos(alpha) + 1 / (2 alpha + 1)^4, the highlight at
    // the mirror angle.
    for (int k = 0; k < width * height; ++k) {
      const std::uint8_t colour = screen[static_cast<std::size_t>(k)];
      if (colour == 0) continue;
      const float px = static_cast<float>(k % width) - 160.0f,
                  py = 100.0f - static_cast<float>(k / width);
      // Undoes the projection at depth 1 and negates it, giving the direction from the surface
      // back to the camera.
      const Vec view{-px / scale_x, -py / scale_y, -1.0f};
      const Vec& m = normal[static_cast<std::size_t>(k)];
      // The cosine between view and normal, with both lengths divided out. fabs lights a surface
      // from either side.
      const float c = std::fabs(dot(view, m)) / std::sqrt(dot(view, view) * dot(m, m));
      // Rounding can put c slightly above 1, where acos would return NaN.
      const float alpha = std::acos(std::min(1.0f, c));
      const float total = ambience + c + 1.0f / std::pow(2.0f * alpha + 1.0f, specular_exponent);
      const int shade = colour & 15;
      // Below 1 the total darkens the shade, above 1 it moves it towards 15, and both forms meet
      // at the shade itself. Colour 152 has shade 8: facing the camera the total is 2.2 and 1.2 *
      // 7 + 8 = 16.4 is held at 15, giving 159; at alpha = 1 the total is about 0.753 and 6.02
      // rounds up to 7, giving 151.
      const float moved = total < 1.0f ? shade * total : (total - 1.0f) * (15 - shade) + shade;
      const int v = std::min(15, static_cast<int>(std::ceil(moved)));
      // The upper four bits keep the colour's group, so light changes only the shade within it.
      screen[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((colour & 0xF0) | v);
    }
    benchmark::DoNotOptimize(screen.data());
  }
};

// count is in frames, not benchmark iterations, each of which draws 25.
double per_frame_ms(clock_type::duration spent, int count) {
  return std::chrono::duration<double, std::milli>(spent).count() / count;
}

// The environment is prepared before the loop and stays out of the timing. Unlike the time the
// library reports per iteration, ms_per_frame is divided by the frames drawn.
void LitScene(benchmark::State& state) {
  Details details;
  clock_type::duration spent{};
  int count = 0;
  for (auto _ : state) {
    const auto start = clock_type::now();
    for (int f = 0; f < frames; ++f) {
      if (!details.frame(static_cast<float>(f) * time_step)) {
        return state.SkipWithError("the frame stopped");
      }
    }
    spent += clock_type::now() - start;
    count += frames;
  }
  state.counters["ms_per_frame"] = per_frame_ms(spent, count);
}
BENCHMARK(LitScene)->Unit(benchmark::kMillisecond);

void FloorProgram(benchmark::State& state) {
  auto floor = std::make_unique<Floor>();
  clock_type::duration spent{};
  int count = 0;
  for (auto _ : state) {
    const auto start = clock_type::now();
    for (int f = 0; f < frames; ++f) floor->frame(static_cast<float>(f) * time_step);
    spent += clock_type::now() - start;
    count += frames;
  }
  state.counters["ms_per_frame"] = per_frame_ms(spent, count);
}
BENCHMARK(FloorProgram)->Unit(benchmark::kMillisecond);

// Both in one run, frame for frame, so that their ratio shares the machine's state.
void AgainstFloor(benchmark::State& state) {
  Details details;
  auto floor = std::make_unique<Floor>();
  clock_type::duration scene{}, plain{};
  for (auto _ : state) {
    for (int f = 0; f < frames; ++f) {
      const float time = static_cast<float>(f) * time_step;
      const auto start = clock_type::now();
      if (!details.frame(time)) return state.SkipWithError("the frame stopped");
      // One reading ends the scene's span and starts the floor's, so the two are timed back to
      // back for each frame.
      const auto middle = clock_type::now();
      floor->frame(time);
      plain += clock_type::now() - middle;
      scene += middle - start;
    }
  }
  state.counters["scene_ms"] = per_frame_ms(scene, static_cast<int>(state.iterations()) * frames);
  state.counters["floor_ms"] = per_frame_ms(plain, static_cast<int>(state.iterations()) * frames);
  // The ratio of the summed times: 3 means that the program took three times as long as the floor
  // over the same frames.
  state.counters["ratio"] =
      std::chrono::duration<double>(scene).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(AgainstFloor)->Unit(benchmark::kMillisecond);

}  // namespace
