// Arbitrary bytes as KORVAND.CFG, KORVAND.RGB and KORVAND.FNF. The fixed layouts must code back
// to what was read, zero-filled or cut to their size; a directory from the configuration that is
// not absolute must stay inside the start directory; and the glyphs read from a font must read
// the same from a font made of them alone.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "environment/environment.h"
#include "language/tokens.h"

namespace {

namespace environment = korvand::environment;
namespace fs = std::filesystem;
namespace code = korvand::language::code;

void check(bool condition) {
  if (!condition) std::abort();
}

template <std::size_t N>
bool padded_equal(const std::array<std::uint8_t, N>& coded, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < N; ++i) {
    if (coded[i] != (i < bytes.size() ? bytes[i] : 0)) return false;
  }
  return true;
}

// An empty directory of this process: the start directory that settings are resolved against.
const fs::path& start_directory() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("korvand-fuzz-" + std::to_string(getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

bool inside(const fs::path& path, const fs::path& directory) {
  const auto [stop, rest] =
      std::mismatch(directory.begin(), directory.end(), path.begin(), path.end());
  return stop == directory.end();
}

void fuzz_configuration(std::span<const std::uint8_t> bytes) {
  environment::Environment read;
  environment::decode_configuration(read, bytes);
  check(padded_equal(environment::encode_configuration(read), bytes));
  for (int setting = 0; setting < environment::setting_count; ++setting) {
    const auto which = static_cast<environment::Setting>(setting);
    check(environment::setting_text(read, which).size() <= environment::setting_size);
    const int value = environment::setting_integer(read, which);
    check(value >= -99'999'999 && value <= 99'999'999);
  }

  read.start_directory = start_directory();
  for (const bool work : {true, false}) {
    const environment::DirectoryField& field = work ? read.work_directory : read.video_directory;
    const std::string text = environment::directory_text(field);
    check(text.size() <= environment::directory_size);
    work ? environment::to_work_directory(read) : environment::to_video_directory(read);
    if (text.empty() || text.front() != '/')
      check(inside(read.current_directory, start_directory()));
  }
}

void fuzz_chart(std::span<const std::uint8_t> bytes) {
  const environment::ColorChart chart = environment::decode_color_chart(bytes);
  check(padded_equal(environment::encode_color_chart(chart), bytes));
}

bool same_glyphs(const environment::Environment& a, const environment::Environment& b) {
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    const auto &x = a.glyphs[i], &y = b.glyphs[i];
    if (x.has_value() != y.has_value()) return false;
    if (!x) continue;
    if (x->text != y->text || x->tokens.size() != y->tokens.size() ||
        !std::equal(x->tokens.begin(), x->tokens.end(), y->tokens.begin(), [](auto& s, auto& t) {
          return s.code == t.code && s.blanks == t.blanks && s.payload == t.payload;
        })) {
      return false;
    }
  }
  return true;
}

void fuzz_font(std::string_view text) {
  environment::Environment read;
  environment::decode_font(read, text);
  std::string font;
  for (std::size_t i = 0; i < read.glyphs.size(); ++i) {
    const auto& glyph = read.glyphs[i];
    if (!glyph) continue;
    check(glyph->text.size() <= 255 && glyph->text.size() >= 3);
    check(static_cast<unsigned char>(glyph->text[0]) == 32 + i);
    check(!glyph->tokens.empty() && glyph->tokens.back().code == code::end);
    // CR LF, so that a line's own last CR stays its own.
    font += glyph->text + "\r\n";
  }
  environment::Environment again;
  environment::decode_font(again, font);
  check(same_glyphs(read, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  fuzz_configuration(bytes);
  fuzz_chart(bytes);
  fuzz_font({reinterpret_cast<const char*>(data), size});
  return 0;
}
