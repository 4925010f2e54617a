/*
 * Converts text between code page 437 and UTF-8, one character at a time, with Unicode code points
 * as the step between. Two tables hold the glyphs of codes 0 to 31 and 127 to 255; codes 32 to 126
 * are their own code points. Going out, a byte is looked up and then encoded. Coming in, UTF-8 is
 * decoded first and the same tables are searched backwards. No state is kept between calls.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvand::platform {
namespace {

// Codes 0 to 31 as the screen shows them, and 127 to 255.
constexpr std::array<char32_t, 32> low_glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Entry 0 is code 127, so code 225 is entry 98, U+00DF.
constexpr std::array<char32_t, 129> high_glyphs = {
    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB,
    0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3,
    0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB,
    0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E,
    0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565,
    0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590,
    0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
static_assert(high_glyphs.size() == 256 - 127);

// The lead byte carries the length and the top bits, each later byte six more bits. U+00C7 becomes
// C3 87: 0xC0 | 3, then 0x80 | 7.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
  if (code < 32) return low_glyphs[code];
  if (code < 127) return code;
  return high_glyphs[code - 127];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  // An int counter, because a byte would wrap from 255 to 0 and never end the loop. U+000A is not
  // found here, since the table shows code 10 as U+25D9.
  for (int code = 0; code < 256; ++code) {
    if (cp437_to_unicode(static_cast<std::uint8_t>(code)) == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  // Common stand-ins that typists produce for the glyphs above.
  switch (character) {
    case 0x03B2:
      return 225;  // Greek beta for the sharp s
    case 0x2126:
      return 234;  // ohm sign
    case 0x2211:
      return 228;  // n-ary sum
    case 0x220A:
    case 0x2208:
      return 238;
    default:
      return std::nullopt;
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

// The caller must not pass empty text, as its front is read at once.
char32_t next_utf8(std::string_view& text) {
  constexpr char32_t bad = 0xFFFD;
  const auto lead = static_cast<std::uint8_t>(text.front());
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  // A stray continuation byte or a cut sequence drops one byte only, so a text ending in E2 8C
  // yields U+FFFD twice.
  if (length == 0 || static_cast<int>(text.size()) < length) {
    text.remove_prefix(1);
    return bad;
  }
  // The mask keeps the lead byte's payload, 0x1F for length 2: C3 87 gives 3, then 3 << 6 | 7 =
  // 0xC7.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      // The offending byte stays in text because it may begin the next character: C3 41 gives
      // U+FFFD, then A.
      text.remove_prefix(static_cast<std::size_t>(i));
      return bad;
    }
    c = (c << 6) | (next & 0x3F);
  }
  text.remove_prefix(static_cast<std::size_t>(length));
  return c;
}

std::string utf8_to_cp437(std::string_view text) {
  std::string out;
  // This ends because next_utf8 drops at least one byte per call.
  while (!text.empty()) {
    const char32_t c = next_utf8(text);
    out += static_cast<char>(unicode_to_cp437(c).value_or('?'));
  }
  return out;
}

}  // namespace korvand::platform
