// The time details the compile would misread, and where in the field the fault begins.

#include "documents/time_details.h"

#include <gtest/gtest.h>

namespace korvand::documents {
namespace {

// Spaces around the number are passed over, but "4 0" shows that one inside is a fault. Leading
// zeros are allowed, so "0040" is good, while "0000" has a fitting length and still fails because
// its value is 0.
TEST(TimeDetails, FrameCountIsAWholeNumberTheFieldHolds) {
  struct Case {
    const char* text;
    bool good;
  };
  for (const Case c : {Case{"1", true},
                       {"40", true},
                       {"9999", true},
                       {"0040", true},
                       {" 12 ", true},
                       {"0", false},
                       {"0000", false},
                       {"10000", false},
                       {"-3", false},
                       {"+3", false},
                       {"2.5", false},
                       {"abc", false},
                       {"1e2", false},
                       {"", false},
                       {"   ", false},
                       {"4 0", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(!time_detail_fault(TimeDetail::frame_count, c.text).has_value(), c.good);
  }
}

// Unlike the frame count, an empty time is good. "1E39" is refused because the largest float is
// about 3.4E38. "inf" and "0x10" are refused too, though strtof would take both, so that function
// alone is not enough as the check.
TEST(TimeDetails, TimesAreRealNumbersAFloatHolds) {
  struct Case {
    const char* text;
    bool good;
  };
  for (const Case c :
       {Case{"0", true},  {"0.25", true},  {"-1.5", true},   {".5", true},   {"5.", true},
        {"+2E-3", true},  {"1e+3", true},  {"3.4E38", true}, {"", true},     {" 1 ", true},
        {"x", false},     {"zero", false}, {".", false},     {"-", false},   {"1e", false},
        {"1e+", false},   {"E5", false},   {"1.2.3", false}, {"1-2", false}, {"1E39", false},
        {"-1E39", false}, {"inf", false},  {"0x10", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(!time_detail_fault(TimeDetail::start_time, c.text).has_value(), c.good);
    EXPECT_EQ(!time_detail_fault(TimeDetail::time_increment, c.text).has_value(), c.good);
  }
}

TEST(TimeDetails, TheFaultIsToldAtTheValueWithTheValueQuoted) {
  const auto fault = time_detail_fault(TimeDetail::frame_count, "  2.5");
  ASSERT_TRUE(fault);
  // Columns count from 1, so two leading spaces put the value at column 3. The message quotes the
  // value without those spaces.
  EXPECT_EQ(fault->column, 3u);
  EXPECT_EQ(fault->reason, "\"2.5\" is not a whole number from 1 to 9999");
  const auto blank = time_detail_fault(TimeDetail::frame_count, "");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->column, 1u);
}

}  // namespace
}  // namespace korvand::documents
