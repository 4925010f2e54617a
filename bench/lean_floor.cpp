// A lean floor for the lit scene: the shortest honest program that draws the same frames. A
// sphere, a cylinder and a disc of mesh 24, turned about y and moved 12 along z, filled scan
// line by scan line into a z-buffer with their normals stepped along each span, then lit per
// pixel by a light at the camera: ambience 0.2, the Lambert cosine and a highlight power of 64
// (SPECULAR 16), with no transcendental call per pixel. Every frame is written to the output.
//
//   lean_floor FRAMES OUTPUT [FIRST STEP]
//
// draws frames FIRST, FIRST + STEP, ... below FRAMES (0 and 1 by default), 320 x 200 bytes each.
// It links nothing of the program's own, so it measures the work, not the program.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr int width = 320, height = 200, mesh = 24;
constexpr float time_step = 0.04f, turn_per_time = 0.3f, ambience = 0.2f;
// The camera's scales for a view angle of 0.6 and a height scale of 0.8.
const float scale_x = 160.0f / std::tan(0.3f), scale_y = scale_x * 0.8f;

struct Vec {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Vertex {
  float sx = 0.0f, sy = 0.0f, z = 0.0f;  // screen position and depth
  Vec n;
};

struct Floor {
  std::array<std::uint8_t, width * height> screen{};
  std::array<float, width * height> depth{};
  std::array<Vec, width * height> normal{};
  std::vector<Vertex> vertices;

  Vertex place(Vec p, Vec n, float c, float s) const {
    const Vec q{p.x * c + p.z * s, p.y, p.z * c - p.x * s + 12.0f};
    return {q.x / q.z * scale_x + 160.0f,
            100.0f - q.y / q.z * scale_y,
            q.z,
            {n.x * c + n.z * s, n.y, n.z * c - n.x * s}};
  }

  // Scan lines through pixel centres; depth and normal stepped linearly across the screen.
  void triangle(Vertex a, Vertex b, Vertex c, std::uint8_t colour) {
    if (a.sy > b.sy) std::swap(a, b);
    if (b.sy > c.sy) std::swap(b, c);
    if (a.sy > b.sy) std::swap(a, b);
    const float area = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    if (area == 0.0f) return;
    // Screen-space gradients of depth and normal.
    const float inv = 1.0f / area;
    const auto grad = [&](float va, float vb, float vc, float& dx, float& dy) {
      dx = ((vb - va) * (c.sy - a.sy) - (vc - va) * (b.sy - a.sy)) * inv;
      dy = ((vc - va) * (b.sx - a.sx) - (vb - va) * (c.sx - a.sx)) * inv;
    };
    float zx, zy, nxx, nxy, nyx, nyy, nzx, nzy;
    grad(a.z, b.z, c.z, zx, zy);
    grad(a.n.x, b.n.x, c.n.x, nxx, nxy);
    grad(a.n.y, b.n.y, c.n.y, nyx, nyy);
    grad(a.n.z, b.n.z, c.n.z, nzx, nzy);
    const int top = std::max(0, static_cast<int>(std::ceil(a.sy - 0.5f)));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil(c.sy - 0.5f)) - 1);
    const float long_slope = (c.sx - a.sx) / (c.sy - a.sy);
    for (int y = top; y <= bottom; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      float xl = a.sx + (py - a.sy) * long_slope, xr;
      if (py < b.sy) {
        xr = a.sx + (py - a.sy) * (b.sx - a.sx) / (b.sy - a.sy);
      } else {
        xr = b.sx + (py - b.sy) * (c.sx - b.sx) / (c.sy - b.sy);
      }
      if (xl > xr) std::swap(xl, xr);
      const int left = std::max(0, static_cast<int>(std::ceil(xl - 0.5f)));
      const int right = std::min(width - 1, static_cast<int>(std::ceil(xr - 0.5f)) - 1);
      if (left > right) continue;
      const float dx = static_cast<float>(left) + 0.5f - a.sx, dy = py - a.sy;
      float z = a.z + dx * zx + dy * zy;
      Vec n{a.n.x + dx * nxx + dy * nxy, a.n.y + dx * nyx + dy * nyy, a.n.z + dx * nzx + dy * nzy};
      std::size_t k = static_cast<std::size_t>(y * width + left);
      for (int x = left; x <= right; ++x, ++k) {
        if (z < depth[k]) {
          depth[k] = z;
          screen[k] = colour;
          normal[k] = n;
        }
        z += zx;
        n.x += nxx;
        n.y += nyx;
        n.z += nzx;
      }
    }
  }

  void grid(int rows, int columns, std::uint8_t colour) {
    for (int i = 0; i + 1 < rows; ++i) {
      for (int j = 0; j + 1 < columns; ++j) {
        const auto at = [&](int r, int c) {
          return vertices[static_cast<std::size_t>(r * columns + c)];
        };
        triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), colour);
        triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), colour);
      }
    }
  }

  void frame(float time) {
    screen.fill(0);
    depth.fill(1e30f);
    const float angle = -time * turn_per_time, c = std::cos(angle), s = std::sin(angle);
    constexpr float pi = std::numbers::pi_v<float>;
    vertices.clear();
    for (int i = 0; i <= mesh; ++i) {
      const float lat = -pi / 2 + pi * static_cast<float>(i) / mesh;
      for (int j = 0; j <= mesh; ++j) {
        const float lon = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const Vec n{-std::sin(lon) * std::cos(lat), std::sin(lat), std::cos(lon) * std::cos(lat)};
        vertices.push_back(place({-2.2f + 1.5f * n.x, 0.6f + 1.5f * n.y, 1.5f * n.z}, n, c, s));
      }
    }
    grid(mesh + 1, mesh + 1, 152);
    vertices.clear();
    for (int i = 0; i <= 1; ++i) {
      for (int j = 0; j <= mesh; ++j) {
        const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const Vec n{std::cos(r), 0.0f, -std::sin(r)};
        vertices.push_back(
            place({2.1f + 0.9f * n.x, -1.1f + 2.2f * static_cast<float>(i), 0.9f * n.z}, n, c, s));
      }
    }
    grid(2, mesh + 1, 74);
    vertices.clear();
    const float length = std::sqrt(1.0f + 0.36f);
    const Vec flat{0.0f, -0.6f / length, 1.0f / length};
    for (int i = 0; i <= 1; ++i) {
      for (int j = 0; j <= mesh; ++j) {
        const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
        const float u = 1.4f * static_cast<float>(i) * std::cos(r);
        const float v = -1.4f * static_cast<float>(i) * std::sin(r);
        vertices.push_back(place({u, v - 1.2f, v * 0.6f - 1.0f}, flat, c, s));
      }
    }
    grid(2, mesh + 1, 247);
    light();
  }

  // The light at the camera: the highlight's half vector is the view vector itself.
  void light() {
    for (int y = 0; y < height; ++y) {
      const float vy = (static_cast<float>(y) - 100.0f) / scale_y;
      for (int x = 0; x < width; ++x) {
        const auto k = static_cast<std::size_t>(y * width + x);
        const std::uint8_t colour = screen[k];
        if (colour == 0) continue;
        const float vx = (160.0f - static_cast<float>(x)) / scale_x;
        const Vec& m = normal[k];
        const float along = m.x * vx + m.y * vy - m.z;
        const float c = std::fabs(along) /
                        std::sqrt((vx * vx + vy * vy + 1.0f) * (m.x * m.x + m.y * m.y + m.z * m.z));
        float h = c * c;  // c^64 by squaring
        h *= h;
        h *= h;
        h *= h;
        h *= h;
        h *= h;
        const float total = ambience + c + h;
        const int shade = colour & 15;
        const float moved = total < 1.0f ? shade * total : (total - 1.0f) * (15 - shade) + shade;
        const int v = std::min(15, static_cast<int>(std::ceil(moved)));
        screen[k] = static_cast<std::uint8_t>((colour & 0xF0) | v);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: lean_floor FRAMES OUTPUT [FIRST STEP]\n");
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  const int first = argc == 5 ? std::atoi(argv[3]) : 0;
  const int step = argc == 5 ? std::max(1, std::atoi(argv[4])) : 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  auto floor = std::make_unique<Floor>();
  floor->vertices.reserve((mesh + 1) * (mesh + 1));
  for (int f = first; f < frames; f += step) {
    floor->frame(static_cast<float>(f) * time_step);
    std::fwrite(floor->screen.data(), 1, floor->screen.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
