#include "platform/glyphs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace korvand::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* installed_font = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

bool is_empty(const Glyph& glyph) {
  for (std::uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

// The pixels of one edge: a column as eight bits (top row first) or a row as it is.
std::uint8_t left_edge(const Glyph& g) {
  std::uint8_t bits = 0;
  for (int y = 0; y < 8; ++y) bits |= static_cast<std::uint8_t>(((g[y] >> 7) & 1) << (7 - y));
  return bits;
}
std::uint8_t right_edge(const Glyph& g) {
  std::uint8_t bits = 0;
  for (int y = 0; y < 8; ++y) bits |= static_cast<std::uint8_t>((g[y] & 1) << (7 - y));
  return bits;
}
std::uint8_t top_edge(const Glyph& g) {
  return g[0];
}
std::uint8_t bottom_edge(const Glyph& g) {
  return g[7];
}

// Runs of set bits: one for a single line crossing an edge, two for a double line.
int runs(std::uint8_t bits) {
  int count = 0;
  for (int i = 0; i < 8; ++i) {
    if ((bits & (0x80 >> i)) && (i == 0 || !(bits & (0x80 >> (i - 1))))) ++count;
  }
  return count;
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvand-glyphs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_gzip(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
            static_cast<int>(bytes.size()));
  gzclose(file);
}

void append_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr Glyph first_shape{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr Glyph second_shape{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};

// A two-glyph font: glyph 0 is "A" (and a sequence that must not count as "B"), glyph 1 the
// medium shade.
std::vector<std::uint8_t> small_psf2() {
  std::vector<std::uint8_t> font;
  for (std::uint32_t value : {0x864AB572u, 0u, 32u, 1u, 2u, 8u, 8u, 8u}) append_le32(font, value);
  font.insert(font.end(), first_shape.begin(), first_shape.end());
  font.insert(font.end(), second_shape.begin(), second_shape.end());
  font.insert(font.end(), {'A', 0xFE, 'B', 0xCC, 0x81, 0xFF, 0xE2, 0x96, 0x92, 0xFF});
  return font;
}

// A 256-glyph version 1 font with its table: glyph i is a filled top row i pixels wide, and only
// glyphs 65 ("A") and 177 (U+2592, and a sequence starting with "B") are listed.
std::vector<std::uint8_t> small_psf1() {
  std::vector<std::uint8_t> font{0x36, 0x04, 0x02, 0x08};
  for (int i = 0; i < 256; ++i) {
    font.push_back(static_cast<std::uint8_t>(i));
    for (int row = 1; row < 8; ++row) font.push_back(0x3C);
  }
  for (int i = 0; i < 256; ++i) {
    if (i == 65) font.insert(font.end(), {0x41, 0x00});
    if (i == 177) font.insert(font.end(), {0x92, 0x25, 0xFE, 0xFF, 0x42, 0x00});
    font.insert(font.end(), {0xFF, 0xFF});
  }
  return font;
}

struct NamedSet {
  const char* name;
  GlyphSet glyphs;
};

// The installed font's set where it exists, and the stand-in set always.
std::vector<NamedSet> glyph_sets() {
  std::vector<NamedSet> sets{{"stand-in", load_glyphs_from("/nonexistent/font.psf.gz")}};
  if (fs::exists(installed_font)) sets.push_back({"console font", load_glyphs()});
  return sets;
}

TEST(Glyphs, BoxDrawingJoinsAtCellEdges) {
  struct Pair {
    std::uint8_t first, second;
  };
  // Neighbours side by side, as frames, tees and crossings put them.
  const std::vector<Pair> across = {
      {218, 196}, {196, 191}, {192, 196}, {196, 217}, {201, 205}, {205, 187}, {200, 205},
      {205, 188}, {205, 203}, {203, 205}, {204, 205}, {205, 185}, {213, 205}, {205, 184},
      {214, 196}, {196, 183}, {199, 196}, {196, 182}, {195, 196}, {196, 180}, {198, 205},
      {205, 181}, {196, 197}, {205, 206}, {205, 216}, {196, 215}, {196, 210}, {205, 209}};
  // Neighbours one above the other.
  const std::vector<Pair> down = {
      {218, 179}, {179, 192}, {191, 179}, {179, 217}, {201, 186}, {186, 200}, {187, 186},
      {186, 188}, {186, 204}, {204, 186}, {213, 179}, {214, 186}, {203, 186}, {209, 179},
      {210, 186}, {179, 197}, {186, 206}, {186, 215}, {179, 216}, {179, 207}, {186, 208}};
  for (const auto& [name, set] : glyph_sets()) {
    const auto& g = set.glyphs;
    for (const Pair& p : across) {
      EXPECT_NE(right_edge(g[p.first]), 0) << name << " " << int(p.first);
      EXPECT_EQ(right_edge(g[p.first]), left_edge(g[p.second]))
          << name << " " << int(p.first) << " beside " << int(p.second);
    }
    for (const Pair& p : down) {
      EXPECT_NE(bottom_edge(g[p.first]), 0) << name << " " << int(p.first);
      EXPECT_EQ(bottom_edge(g[p.first]), top_edge(g[p.second]))
          << name << " " << int(p.first) << " above " << int(p.second);
    }
    // Corners are closed on their outer sides.
    for (std::uint8_t corner : {218, 201}) {
      EXPECT_EQ(top_edge(g[corner]) | left_edge(g[corner]), 0) << name << " " << int(corner);
    }
    for (std::uint8_t corner : {217, 188}) {
      EXPECT_EQ(bottom_edge(g[corner]) | right_edge(g[corner]), 0) << name << " " << int(corner);
    }
  }
}

TEST(Glyphs, DoubleLinesAreDouble) {
  for (const auto& [name, set] : glyph_sets()) {
    const auto& g = set.glyphs;
    EXPECT_EQ(runs(top_edge(g[179])), 1) << name;
    EXPECT_EQ(runs(top_edge(g[186])), 2) << name;
    EXPECT_EQ(runs(left_edge(g[196])), 1) << name;
    EXPECT_EQ(runs(left_edge(g[205])), 2) << name;
    // Mixed junctions: the double side crosses the edge twice, the single side once.
    EXPECT_EQ(runs(right_edge(g[213])), 2) << name;  // single down, double right
    EXPECT_EQ(runs(bottom_edge(g[213])), 1) << name;
    EXPECT_EQ(runs(right_edge(g[214])), 1) << name;  // double down, single right
    EXPECT_EQ(runs(bottom_edge(g[214])), 2) << name;
  }
}

TEST(Glyphs, BlanksAreEmptyAndEveryOtherCodeHasAShape) {
  for (const auto& [name, set] : glyph_sets()) {
    for (int code = 0; code < 256; ++code) {
      const bool blank = code == 0 || code == ' ' || code == 255;
      EXPECT_EQ(is_empty(set.glyphs[static_cast<std::size_t>(code)]), blank)
          << name << " code " << code;
    }
  }
}

TEST(Glyphs, ShapesTheFontConfusesAreTheirOwn) {
  if (!fs::exists(installed_font)) GTEST_SKIP() << "no console font installed";
  const auto g = load_glyphs().glyphs;
  struct Pair {
    std::uint8_t code, other;
  };
  // Characters that the console font lacks or draws with another character's shape.
  const std::vector<Pair> distinct = {{16, 17},   {24, 30},   {25, 31},   {179, 186}, {196, 205},
                                      {191, 187}, {226, 195}, {227, 240}, {234, 217}, {239, 236},
                                      {158, 169}, {228, 235}, {237, 246}, {229, 243}};
  for (const Pair& p : distinct) {
    EXPECT_NE(g[p.code], g[p.other]) << int(p.code) << " looks like " << int(p.other);
  }
  // Letters come from the font, not from our stand-ins.
  EXPECT_NE(g['A'], load_glyphs_from("/nonexistent").glyphs['A']);
}

TEST(Glyphs, UnreadableFontGivesTheStandInSet) {
  TempDirectory dir;
  const GlyphSet stand_in = load_glyphs_from(dir.path() / "missing.psf.gz");
  std::vector<std::uint8_t> truncated = small_psf1();
  truncated.resize(1000);
  std::vector<std::uint8_t> wrong_size = small_psf2();
  wrong_size[24] = 16;  // an 8 x 16 font
  std::vector<std::uint8_t> no_table = small_psf1();
  no_table[2] = 0;
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated", truncated},
      {"8x16", wrong_size},
      {"no table", no_table},
      {"empty", {}}};
  for (const auto& [name, bytes] : cases) {
    const fs::path path = dir.path() / (std::string(name) + ".gz");
    write_gzip(path, bytes);
    EXPECT_EQ(load_glyphs_from(path).glyphs, stand_in.glyphs) << name;
  }
}

TEST(Glyphs, FontTableMapsCharactersToCodes) {
  TempDirectory dir;
  const GlyphSet stand_in = load_glyphs_from(dir.path() / "missing.psf.gz");
  write_gzip(dir.path() / "v2.psf.gz", small_psf2());
  write_gzip(dir.path() / "v1.psf.gz", small_psf1());
  const auto v2 = load_glyphs_from(dir.path() / "v2.psf.gz").glyphs;
  EXPECT_EQ(v2['A'], first_shape);
  EXPECT_EQ(v2[177], second_shape);  // U+2592, the medium shade
  EXPECT_EQ(v2['B'], stand_in.glyphs['B']) << "a sequence is not the character itself";

  const auto v1 = load_glyphs_from(dir.path() / "v1.psf.gz").glyphs;
  EXPECT_EQ(v1['A'][0], 65);
  EXPECT_EQ(v1[177][0], 177);
  EXPECT_EQ(v1['B'], stand_in.glyphs['B']);
  // Our own shapes win over the font's.
  EXPECT_EQ(v1[240], stand_in.glyphs[240]);
}

}  // namespace
}  // namespace korvand::platform
