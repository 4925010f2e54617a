#pragma once
// The 8 x 8 character shapes of the text screen, one for each code page 437 character.

#include <array>
#include <cstdint>
#include <filesystem>

namespace korvand::platform {

// Eight rows, top first; bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

struct GlyphSet {
  std::array<Glyph, 256> glyphs{};
};

// The console font installed with the system (an 8 x 8 PSF), with the code page 437 shapes it
// lacks drawn by us. Without that font every glyph is our own rough stand-in, so the program
// still runs and pictures stay comparable between runs on the same machine.
GlyphSet load_glyphs();
GlyphSet load_glyphs_from(const std::filesystem::path& psf_gz);

}  // namespace korvand::platform
