#pragma once
// The drawing settings of the object being drawn and the report values of the error channel.

#include <cstdint>
#include <string>

namespace korvand::execution {

struct DrawState {
  std::int16_t colour = 0;  // 0 to 255
  std::int16_t luster = 0;  // 0 to 2
  float quality = 0.0f;  // 0 <= quality < 10
  std::int16_t wire = 0;  // 1: draw loops draw edges only
  std::int16_t fast = 0;  // 1: no keyboard poll between statements
  std::int16_t mode = 0;  // steps of every draw loop; 0 = adaptive points
  std::string run_message;  // what was running, e.g. "Error in object part " and its name
  std::string line_message;  // the particular error
  std::int16_t current_line = -1;  // index of the line being executed
};

}  // namespace korvand::execution
