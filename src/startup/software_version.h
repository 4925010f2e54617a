#pragma once
// The two programs built from these sources differ in their version line (and in drawing mode
// 0, which only the coprocessor build has).

#include <string_view>

namespace korvand::startup {

#ifdef KORVAND_SOFT_FLOAT
inline constexpr std::string_view build_variant = "software floating-point build";
inline constexpr std::string_view software_version = "Korvand 3D DOS VGA AT";
#else
inline constexpr std::string_view build_variant = "coprocessor build";
inline constexpr std::string_view software_version = "Korvand 3D DOS VGA AT MATHS 87";
#endif

// The configuration screen's line.
inline constexpr std::string_view software_version_label = "Software version  : ";

}  // namespace korvand::startup
