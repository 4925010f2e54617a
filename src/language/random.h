#pragma once
// The pseudo-random generator behind RND: a 32-bit linear congruential state. One state serves
// a whole display, compile or run of frame details, so that a compile made twice draws the same
// pictures; its owner seeds it with 1 at the start of each such run.

#include <cstdint>

namespace korvand::language {

struct RandomGenerator {
  std::uint32_t state = 1;
};

// RANDOMIZE passes its value truncated to 16 bits.
inline void seed_random(RandomGenerator& generator, std::uint16_t seed) {
  generator.state = seed;
}

// state = state * 214013 + 2531011 (mod 2^32); the draw is bits 16 to 30, 0 to 32767.
inline std::uint16_t next_random(RandomGenerator& generator) {
  generator.state = generator.state * 214013u + 2531011u;
  return static_cast<std::uint16_t>((generator.state >> 16) & 0x7FFFu);
}

}  // namespace korvand::language
