#pragma once
// Pictures, a break channel and a check of the writers' code words, shared by the video tests.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/break_channel.h"
#include "video/graphics.h"
#include "video/video_format.h"

namespace korvand::video::testing {

// Records the first raised code; a user key can be made to wait.
struct TestChannel : platform::BreakChannel {
  std::optional<int> code;
  bool user_key = false;

  void raise(int c) override {
    if (!code) code = c;
  }
  bool key_waiting() override { return code.has_value() || user_key; }
};

// The built-in font's text at (x, y) in the colour, read back glyph by glyph; "?" where no glyph
// matches, trailing blanks dropped.
inline std::string text_at(const Screen& screen, int x, int y, std::uint8_t colour, int cells) {
  static const std::string known = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:<>+-\x18\x19\x1A\x1B";
  std::string text;
  for (int cell = 0; cell < cells; ++cell, x += 6) {
    char found = '?';
    for (char candidate : known) {
      Screen glyph{};
      draw_glyph(glyph, x, y, 1, candidate);
      bool same = true;
      for (int r = 0; r < 7 && same; ++r) {
        for (int c = 0; c < 5 && same; ++c) {
          const auto i = static_cast<std::size_t>((y + r) * render::screen_width + x + c);
          same = (glyph[i] == 1) == (screen[i] == colour);
        }
      }
      if (same) {
        found = candidate;
        break;
      }
    }
    text += found;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Picture {
  std::string name;
  Screen screen{};
};

inline std::uint8_t& pixel(Screen& screen, int x, int y) {
  return screen[static_cast<std::size_t>(y * render::screen_width + x)];
}

template <typename Colour>
Screen make_screen(Colour colour) {
  Screen screen{};
  for (int y = 0; y < render::screen_height; ++y) {
    for (int x = 0; x < render::screen_width; ++x) {
      pixel(screen, x, y) = static_cast<std::uint8_t>(colour(x, y));
    }
  }
  return screen;
}

// Pictures with the structure that finds the coder's boundaries: runs at and around 254, literals
// at and around 255, patterns that alternate between the two, row ends inside codes.
inline std::vector<Picture> structured_screens() {
  std::vector<Picture> pictures;
  const auto add = [&](std::string name, auto colour) {
    pictures.push_back({std::move(name), make_screen(colour)});
  };
  add("black", [](int, int) { return 0; });
  add("white", [](int, int) { return 255; });
  add("columns", [](int x, int) { return x % 7; });
  add("rows", [](int, int y) { return y; });
  add("checker", [](int x, int y) { return ((x / 8 + y / 8) % 2) * 15; });
  add("pixel checker", [](int x, int y) { return (x + y) % 2; });
  add("diagonal ramp", [](int x, int y) { return x + y; });
  add("ramp", [](int x, int) { return x; });
  add("one then two equal", [](int x, int) { return x % 3 == 0 ? 1 : 2; });
  add("pairs", [](int x, int) { return x / 2 % 2; });
  for (int length : {2, 3, 253, 254, 255, 256, 257, 320}) {
    add("runs of " + std::to_string(length),
        [length](int x, int y) { return (y * 320 + x) / length % 5; });
  }
  add("literal then run", [](int x, int) { return x < 255 ? x : 7; });
  add("run then literal", [](int x, int) { return x < 254 ? 9 : x; });
  add("disk", [](int x, int y) {
    const int dx = x - 160, dy = y - 100;
    return dx * dx + dy * dy < 80 * 80 ? 32 + (dx * dx + dy * dy) / 400 : 0;
  });
  return pictures;
}

// Random pictures of several kinds: noise of few or many colours, runs of random lengths, and
// blocks.
inline Screen random_screen(std::mt19937& rng, int kind) {
  Screen screen{};
  std::uniform_int_distribution<int> byte(0, 255);
  switch (kind % 4) {
    case 0: {
      std::uniform_int_distribution<int> colour(0, 1 + kind % 7);
      for (auto& p : screen) p = static_cast<std::uint8_t>(colour(rng));
      break;
    }
    case 1:
      for (auto& p : screen) p = static_cast<std::uint8_t>(byte(rng));
      break;
    case 2: {
      std::uniform_int_distribution<int> length(1, 600);
      for (std::size_t i = 0; i < screen.size();) {
        const auto colour = static_cast<std::uint8_t>(byte(rng));
        for (int n = length(rng); n > 0 && i < screen.size(); --n) screen[i++] = colour;
      }
      break;
    }
    default: {
      std::uniform_int_distribution<int> x(0, 319), y(0, 199);
      for (int block = 0; block < 40; ++block) {
        const int x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
        const auto colour = static_cast<std::uint8_t>(byte(rng));
        for (int yy = std::min(y1, y2); yy <= std::max(y1, y2); ++yy) {
          for (int xx = std::min(x1, x2); xx <= std::max(x1, x2); ++xx) {
            pixel(screen, xx, yy) = colour;
          }
        }
      }
      break;
    }
  }
  return screen;
}

// What the writers may produce, row by row: literals of 2 to 255, runs of 1 to 254, skips of 1
// to 255 (delta frames only, never at the end of a row), a row's count within two bytes a pixel,
// key rows covering exactly the width. Empty when the frame keeps to it, else what broke.
inline std::string writer_code_fault(const VideoFrame& frame, bool key) {
  const std::vector<std::uint8_t>& d = frame.data;
  std::size_t p = 0;
  for (int row = 0; row < frame.height; ++row) {
    const std::string where = "row " + std::to_string(row) + ": ";
    if (p + 2 > d.size()) return where + "data ends before the row";
    const std::size_t length = d[p] | (d[p + 1] << 8);
    p += 2;
    if (length > max_row_code(static_cast<std::size_t>(frame.width))) return where + "too long";
    const std::size_t row_end = p + length;
    if (row_end > d.size()) return where + "count past the data";
    std::size_t pixels = 0;
    bool last_was_skip = false;
    while (p < row_end) {
      if (p + 2 > row_end) return where + "half a code word";
      const int first = d[p], second = d[p + 1];
      p += 2;
      last_was_skip = second == 255;
      if (second == 0) {
        if (first < 2) return where + "literal of " + std::to_string(first);
        p += static_cast<std::size_t>(first);
        if (p > row_end) return where + "literal past the row";
        pixels += static_cast<std::size_t>(first);
      } else if (second == 255) {
        if (key) return where + "skip in a key frame";
        if (first < 1) return where + "skip of 0";
        pixels += static_cast<std::size_t>(first);
      } else {
        pixels += static_cast<std::size_t>(second);
      }
    }
    if (last_was_skip) return where + "ends with a skip";
    const auto width = static_cast<std::size_t>(frame.width);
    if (key ? pixels != width : pixels > width) {
      return where + "covers " + std::to_string(pixels) + " pixels";
    }
  }
  if (p != d.size()) return "data left after the last row";
  return "";
}

}  // namespace korvand::video::testing
