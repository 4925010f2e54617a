#pragma once
// System text is code page 437 inside the program; these convert at the edges only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvand::platform {

char32_t cp437_to_unicode(std::uint8_t code);
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);
std::string cp437_to_utf8(std::string_view text);
// Characters that code page 437 lacks, and malformed UTF-8, become "?".
std::string utf8_to_cp437(std::string_view text);
// Decodes one UTF-8 character from the front of text and drops it; U+FFFD for a malformed one.
char32_t next_utf8(std::string_view& text);

}  // namespace korvand::platform
