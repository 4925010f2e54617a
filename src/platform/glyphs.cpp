#include "platform/glyphs.h"

// The browser build has no zlib; its page brings the font uncompressed.
#if __has_include(<zlib.h>)
#include <zlib.h>
#define KORVAND_HAVE_ZLIB 1
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "platform/platform.h"

namespace korvand::platform {
namespace {

constexpr const char* console_font = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
// Console fonts are a few kilobytes; anything far larger is not one.
constexpr std::size_t max_font_bytes = 1 << 20;

constexpr Glyph blank_glyph{};

// Shapes the console font lacks or draws wrongly (its Greek row is scrambled and its arrows stand
// in for the triangles), drawn by us.
struct OwnGlyph {
  std::uint8_t code;
  Glyph shape;
};

constexpr std::array<OwnGlyph, 20> own_glyphs{{
    {16, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},   // right-pointing triangle
    {17, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},   // left-pointing triangle
    {30, {0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0x00}},   // up-pointing triangle
    {31, {0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x00}},   // down-pointing triangle
    {158, {0xE0, 0x94, 0x9E, 0xE4, 0x84, 0x85, 0x82, 0x00}},  // peseta sign
    {169, {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
    {226, {0xFE, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // capital gamma
    {227, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // small pi
    {228, {0xFE, 0x60, 0x30, 0x18, 0x30, 0x60, 0xFE, 0x00}},  // capital sigma
    {229, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},  // small sigma
    {231, {0x00, 0x00, 0xFE, 0x18, 0x18, 0x18, 0x0C, 0x00}},  // small tau
    {232, {0x18, 0x7E, 0xDB, 0xDB, 0xDB, 0x7E, 0x18, 0x00}},  // capital phi
    {233, {0x7C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0x7C, 0x00}},  // capital theta
    {234, {0x7C, 0xC6, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // capital omega
    {235, {0x3E, 0x60, 0x38, 0x6C, 0xC6, 0xC6, 0x7C, 0x00}},  // small delta
    {236, {0x00, 0x00, 0x66, 0x99, 0x99, 0x66, 0x00, 0x00}},  // infinity
    {237, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},  // small phi
    {238, {0x00, 0x00, 0x3E, 0x60, 0x7C, 0x60, 0x3E, 0x00}},  // small epsilon
    {239, {0x00, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},  // intersection
    {240, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
}};

template <std::size_t count>
std::optional<Glyph> find_glyph(const std::array<OwnGlyph, count>& table, std::uint8_t code) {
  for (const OwnGlyph& own : table) {
    if (own.code == code) return own.shape;
  }
  return std::nullopt;
}

// Box drawing 179 to 218: the weight of the line leaving the cell centre towards each edge,
// 0 none, 1 single, 2 double.
struct BoxArms {
  std::uint8_t up, down, left, right;
};

constexpr int first_box_code = 179;
constexpr std::array<BoxArms, 40> box_arms{{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0},  // 179 to 183
    {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0},  // 184 to 188
    {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1},  // 189 to 193
    {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // 194 to 198
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},  // 199 to 203
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // 204 to 208
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},  // 209 to 213
    {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // 214 to 218
}};
static_assert(first_box_code + box_arms.size() == 219);

std::optional<BoxArms> box_arms_of(std::uint8_t code) {
  if (code < first_box_code || code >= first_box_code + box_arms.size()) return std::nullopt;
  return box_arms[code - first_box_code];
}

// Line positions in the cell: a single vertical line is columns 3-4, a double one columns 1-2
// and 5-6; a single horizontal line is row 4, a double one rows 3 and 5. Ends of strokes stop on
// the near line of a double crossing (inner corners) or run to the far one (outer corners).
constexpr int single_x = 3, double_left_x = 1, double_right_x = 5;
constexpr int single_y = 4, double_top_y = 3, double_bottom_y = 5;

void vertical_stroke(Glyph& glyph, int x, int from_y, int to_y) {
  for (int y = from_y; y <= to_y; ++y) {
    glyph[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0xC0 >> x);
  }
}

void horizontal_stroke(Glyph& glyph, int y, int from_x, int to_x) {
  for (int x = from_x; x <= to_x; ++x) {
    glyph[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
  }
}

// Where a stroke that enters from an edge ends, as a row or column: at the centre, or where a
// double line crosses it, on that line's near or far stroke.
struct Stops {
  int centre, near, far;
};

int stroke_end(int crossing_weight, bool stops_near, const Stops& stops) {
  if (crossing_weight != 2) return stops.centre;
  return stops_near ? stops.near : stops.far;
}

void draw_vertical_arm(Glyph& glyph, const BoxArms& a, bool up) {
  const int weight = up ? a.up : a.down;
  if (weight == 0) return;
  const int crossing = std::max(a.left, a.right);
  const Stops stops = up ? Stops{single_y, double_top_y, double_bottom_y}
                         : Stops{single_y, double_bottom_y, double_top_y};
  const auto draw = [&](int x, int end) {
    if (up) {
      vertical_stroke(glyph, x, 0, end);
    } else {
      vertical_stroke(glyph, x, end, 7);
    }
  };
  if (weight == 1) {
    // A straight single line runs through; a tee meets the near stroke, a corner the far one.
    const bool through = (up ? a.down : a.up) == 1;
    const bool tee = a.left != 0 && a.right != 0;
    draw(single_x, through ? stops.centre : stroke_end(crossing, tee, stops));
  } else {
    draw(double_left_x, stroke_end(crossing, a.left == 2, stops));
    draw(double_right_x, stroke_end(crossing, a.right == 2, stops));
  }
}

void draw_horizontal_arm(Glyph& glyph, const BoxArms& a, bool left) {
  const int weight = left ? a.left : a.right;
  if (weight == 0) return;
  const int crossing = std::max(a.up, a.down);
  // Columns are the vertical strokes' outer pixels on the side the arm comes from.
  const Stops stops = left ? Stops{single_x + 1, double_left_x + 1, double_right_x + 1}
                           : Stops{single_x, double_right_x, double_left_x};
  const auto draw = [&](int y, int end) {
    if (left) {
      horizontal_stroke(glyph, y, 0, end);
    } else {
      horizontal_stroke(glyph, y, end, 7);
    }
  };
  if (weight == 1) {
    const bool through = (left ? a.right : a.left) == 1;
    const bool tee = a.up != 0 && a.down != 0;
    draw(single_y, through ? stops.centre : stroke_end(crossing, tee, stops));
  } else {
    draw(double_top_y, stroke_end(crossing, a.up == 2, stops));
    draw(double_bottom_y, stroke_end(crossing, a.down == 2, stops));
  }
}

Glyph box_glyph(const BoxArms& arms) {
  Glyph glyph{};
  draw_vertical_arm(glyph, arms, true);
  draw_vertical_arm(glyph, arms, false);
  draw_horizontal_arm(glyph, arms, true);
  draw_horizontal_arm(glyph, arms, false);
  return glyph;
}

bool has_double_arm(const BoxArms& a) {
  return a.up == 2 || a.down == 2 || a.left == 2 || a.right == 2;
}

// Block elements and shades, for the stand-in set.
constexpr std::array<OwnGlyph, 9> block_glyphs{{
    {176, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {177, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {178, {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},
    {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
    {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
    {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    {254, {0x00, 0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x00, 0x00}},
}};

bool is_blank_code(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 255;
}

// Drawn by us whatever the font holds: the blanks, the shapes above and every box-drawing
// character with a double line (the console font draws those single).
std::optional<Glyph> always_ours(std::uint8_t code) {
  if (code == 0 || code == 255) return blank_glyph;
  if (auto own = find_glyph(own_glyphs, code)) return own;
  if (auto arms = box_arms_of(code); arms && has_double_arm(*arms)) return box_glyph(*arms);
  return std::nullopt;
}

// Without a font: lines, blocks and our own shapes where we have them, otherwise a small hollow
// box that at least shows where a character stands.
Glyph stand_in_glyph(std::uint8_t code) {
  if (is_blank_code(code)) return blank_glyph;
  if (auto ours = always_ours(code)) return *ours;
  if (auto arms = box_arms_of(code)) return box_glyph(*arms);
  if (auto block = find_glyph(block_glyphs, code)) return *block;
  return Glyph{0x00, 0x7C, 0x44, 0x44, 0x44, 0x44, 0x7C, 0x00};
}

GlyphSet stand_in_set() {
  GlyphSet set;
  for (int code = 0; code < 256; ++code) {
    set.glyphs[static_cast<std::size_t>(code)] = stand_in_glyph(static_cast<std::uint8_t>(code));
  }
  return set;
}

#if KORVAND_HAVE_ZLIB
struct GzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

// The decompressed file (gzread passes an uncompressed one through), or nothing.
std::optional<std::vector<std::uint8_t>> read_gzip(const std::filesystem::path& path) {
  const GzFile file(gzopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 8192> chunk{};
  for (;;) {
    const int count = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    if (bytes.size() > max_font_bytes) return std::nullopt;
  }
  return bytes;
}
#else
// The file as it is, or nothing.
std::optional<std::vector<std::uint8_t>> read_gzip(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<char, 8192> chunk{};
  while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + file.gcount());
    if (bytes.size() > max_font_bytes) return std::nullopt;
  }
  return bytes;
}
#endif

// An 8 x 8 font: glyph bitmaps and the glyph each Unicode character is drawn with.
struct Font {
  std::vector<Glyph> glyphs;
  std::unordered_map<char32_t, std::size_t> by_character;
};

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::vector<Glyph> read_bitmaps(const std::vector<std::uint8_t>& bytes, std::size_t at,
                                std::size_t count) {
  std::vector<Glyph> glyphs(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t row = 0; row < glyph_size; ++row) glyphs[i][row] = bytes[at + i * 8 + row];
  }
  return glyphs;
}

// The first glyph listed for a character wins; sequences of combining characters are skipped.
void map_character(Font& font, char32_t character, std::size_t glyph) {
  font.by_character.try_emplace(character, glyph);
}

// Version 1: 4-byte header, 256 or 512 glyphs, a table of 16-bit characters per glyph ending in
// 0xFFFF, 0xFFFE starting the sequences.
std::optional<Font> parse_psf1(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint8_t has_512 = 1, has_table = 2 | 4;
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) return std::nullopt;
  const std::uint8_t mode = bytes[2];
  if (bytes[3] != glyph_size || (mode & has_table) == 0) return std::nullopt;
  const std::size_t count = (mode & has_512) ? 512 : 256;
  const std::size_t table = 4 + count * glyph_size;
  if (bytes.size() < table) return std::nullopt;
  Font font{read_bitmaps(bytes, 4, count), {}};
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = table; at + 1 < bytes.size() && glyph < count; at += 2) {
    const char32_t value = bytes[at] | (bytes[at + 1] << 8);
    if (value == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      map_character(font, value, glyph);
    }
  }
  return font;
}

// Version 2: a 32-byte header with sizes, a table of UTF-8 characters per glyph ending in 0xFF,
// 0xFE starting the sequences.
std::optional<Font> parse_psf2(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint32_t has_table = 1;
  if (bytes.size() < 32 || le32(bytes, 0) != 0x864AB572) return std::nullopt;
  const std::uint32_t header = le32(bytes, 8), flags = le32(bytes, 12), count = le32(bytes, 16);
  const std::uint32_t glyph_bytes = le32(bytes, 20), height = le32(bytes, 24),
                      width = le32(bytes, 28);
  if (width != glyph_size || height != glyph_size || glyph_bytes != glyph_size) return std::nullopt;
  if ((flags & has_table) == 0 || header < 32 || count == 0 || count > 65536) return std::nullopt;
  const std::size_t table = std::size_t{header} + std::size_t{count} * glyph_size;
  if (bytes.size() < table) return std::nullopt;
  Font font{read_bitmaps(bytes, header, count), {}};
  std::size_t glyph = 0;
  bool in_sequence = false;
  std::size_t at = table;
  while (at < bytes.size() && glyph < count) {
    if (bytes[at] == 0xFF) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (bytes[at] == 0xFE) {
      in_sequence = true;
      ++at;
    } else {
      std::string_view rest(reinterpret_cast<const char*>(bytes.data() + at), bytes.size() - at);
      const std::size_t before = rest.size();
      const char32_t character = next_utf8(rest);
      at += before - rest.size();
      if (!in_sequence && character != 0xFFFD) map_character(font, character, glyph);
    }
  }
  return font;
}

std::optional<Font> parse_psf(const std::vector<std::uint8_t>& bytes) {
  if (auto font = parse_psf1(bytes)) return font;
  return parse_psf2(bytes);
}

}  // namespace

GlyphSet load_glyphs() {
  return load_glyphs_from(console_font);
}

GlyphSet load_glyphs_from(const std::filesystem::path& psf_gz) {
  const auto bytes = read_gzip(psf_gz);
  const auto font = bytes ? parse_psf(*bytes) : std::nullopt;
  if (!font) return stand_in_set();
  GlyphSet set;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    Glyph& glyph = set.glyphs[static_cast<std::size_t>(code)];
    if (auto ours = always_ours(c)) {
      glyph = *ours;
    } else if (auto it = font->by_character.find(cp437_to_unicode(c));
               it != font->by_character.end()) {
      glyph = font->glyphs[it->second];
    } else {
      glyph = stand_in_glyph(c);
    }
  }
  return set;
}

}  // namespace korvand::platform
