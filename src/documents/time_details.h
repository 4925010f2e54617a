#pragma once
// The time details of an animation as the compile reads them: a starting time and an increment
// that are real numbers a float holds, and a whole number of frames the field has room for.
// Anything else the compile would quietly read as something else ("2.5" frames as 2, "x" as 0).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvand::documents {

enum class TimeDetail { start_time, time_increment, frame_count };

struct TimeFault {
  std::size_t column = 1;  // from 1, in the field's text, where the fault begins
  std::string reason;      // what the field must hold, after the field's name
  std::string examples;    // what may follow the reason where there is room
};

inline constexpr int max_frame_count = 9999;  // four digits

// Nothing when text is what the field may hold. A blank time is 0, as in the editor.
std::optional<TimeFault> time_detail_fault(TimeDetail field, std::string_view text);

}  // namespace korvand::documents
