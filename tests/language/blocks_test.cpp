/*
 * Checks the two passes that write jump targets and loop slots into the tokens of a section:
 * link_blocks for blocks and calls, link_draw_loops for draw loops. Texts are first tokenized into
 * detail lines, a pass then changes those tokens in place, and the tests read the written bytes
 * back. Targets are line indexes counted from 0, and a block's end is the first line after it. On
 * failure a pass returns false, with a code in the channel and the message and line in the draw
 * state.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "language/blocks.h"
#include "language/detail_fixture.h"

namespace korvand::language {
namespace {

using testing::RecordingChannel;

// A section from its lines.
std::vector<DetailLine> section(const std::vector<std::string>& texts) {
  std::vector<DetailLine> lines;
  for (const std::string& text : texts) {
    DetailLine line{text, {}};
    auto tokens = tokenize_line(line.text);
    EXPECT_TRUE(tokens.has_value()) << text;
    // A text that can't be tokenized fails the test but still gets an entry, so the indexes of
    // later lines stay in step with the expected tables.
    line.tokens = tokens.value_or(TokenLine(1));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Both lists must have the same length, as the test indexes links by line.
struct BlockCase {
  std::string name;
  std::vector<std::string> lines;
  // For each line: the byte-1 value of token 1 after link_blocks, or -1 where it is not a link.
  std::vector<int> links;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(LinkBlocks, WritesBlockEndsAndCallTargets) {
  const BlockCase& c = GetParam();
  std::vector<DetailLine> lines = section(c.lines);
  language::DrawState draw_state;
  RecordingChannel channel;
  ASSERT_TRUE(link_blocks(draw_state, lines, channel));
  EXPECT_EQ(channel.pending, 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines marked -1 are left unchecked; the test doesn't claim that their tokens stay unchanged.
    if (c.links[i] < 0) continue;
    EXPECT_EQ(link_byte(lines[i].tokens, 1), c.links[i]) << "line " << i << ": " << c.lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkBlocks,
    ::testing::Values(BlockCase{"if_with_two_deeper_lines",
                                {"IF A > 1", "  B = 1", "  C = 2", "D = 3"},
                                {3, -1, -1, -1}},
                      BlockCase{"if_on_the_last_line", {"A = 1", "IF A > 1"}, {-1, 2}},
                      BlockCase{"nested_blocks",
                                {"FOR I = 1 TO 3", "  WHILE A < 2", "    A = A + 1", "  IF A = 2",
                                 "    B = 1", "  ELSE", "    B = 2", "C = 1"},
                                {7, 3, -1, 5, -1, 7, -1, -1}},
                      BlockCase{"every_block_word",
                                {"LABEL L1", " PRINT \"A\" AT 1, 1", " MARK 1, 1", "ELSE"},
                                {3, 2, 3, 4}},
                      BlockCase{"a_shallower_line_ends_the_block_a_blank_one_too",
                                {"  IF A > 1", "     B = 1", "", "  C = 1"},
                                {2, -1, -1, -1}},
                      BlockCase{"call_finds_the_first_label_in_any_case",
                                {"CALL wheel", "END", "LABEL Wheel", "  A = 1", "LABEL WHEEL"},
                                {2, -1, 4, -1, 5}},
                      BlockCase{"a_label_name_is_matched_whole",
                                {"CALL AB", "LABEL ABC", "LABEL AB"},
                                {2, 2, 3}}),
    [](const auto& info) { return info.param.name; });

TEST(LinkBlocks, AnUnmatchedCallIsReportedWithTheNameAsWritten) {
  std::vector<DetailLine> lines = section({"A = 1", "CALL Spoke2 // none", "LABEL Spoke"});
  language::DrawState draw_state;
  RecordingChannel channel;
  EXPECT_FALSE(link_blocks(draw_state, lines, channel));
  EXPECT_EQ(channel.pending, 24);
  EXPECT_EQ(draw_state.line_message, "Label Spoke2 undefined");
  EXPECT_EQ(draw_state.current_line, 1);
}

// The IF and its 299 deeper lines make 300, so the true end, 300, doesn't fit in one byte. The
// value stops at 255 instead of wrapping to 44, and linking still succeeds.
TEST(LinkBlocks, ASectionOfMoreThan255LinesStopsItsBlockEndsAt255) {
  std::vector<std::string> texts{"IF A > 1"};
  for (int i = 0; i < 299; ++i) texts.push_back("  A = 1");
  std::vector<DetailLine> lines = section(texts);
  language::DrawState draw_state;
  RecordingChannel channel;
  EXPECT_TRUE(link_blocks(draw_state, lines, channel));
  EXPECT_EQ(link_byte(lines[0].tokens, 1), 255);
}

// A draw loop needs two values, so the slot goes into token 1 and the block end into token 2.
struct DrawCase {
  std::string name;
  std::vector<std::string> lines;
  std::vector<int> slots;  // byte 1 of token 1 of each DRAW line, -1 for other lines
  std::vector<int> ends;   // byte 1 of token 2 of each loop line, -1 for other lines
};

void PrintTo(const DrawCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkDrawLoops : public ::testing::TestWithParam<DrawCase> {};

// The two columns are checked separately, because circular loops have an end to check but no slot.
TEST_P(LinkDrawLoops, WritesBlockEndsAndSlots) {
  const DrawCase& c = GetParam();
  std::vector<DetailLine> lines = section(c.lines);
  language::DrawState draw_state;
  RecordingChannel channel;
  ASSERT_TRUE(link_draw_loops(draw_state, lines, channel));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.slots[i] >= 0) {
      EXPECT_EQ(link_byte(lines[i].tokens, 1), c.slots[i]) << "line " << i;
    }
    if (c.ends[i] >= 0) {
      EXPECT_EQ(link_byte(lines[i].tokens, 2), c.ends[i]) << "line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkDrawLoops,
    ::testing::Values(
        DrawCase{"three_combined_innermost_in_slot_0",
                 {"DRAW W = 0 TO 1", " DRAW V = 0 TO 1", "  DRAW U = 0 TO 1", "   X = U", "Y = 0"},
                 {2, 1, 0, -1, -1},
                 {4, 4, 4, -1, -1}},
        DrawCase{"separate_loops_each_start_at_slot_0",
                 {"DRAW U = 0 TO 1", " X = U", "DRAW V = 0 TO 1", " DRAW U = 0 TO 1", "  X = U"},
                 {0, -1, 1, 0, -1},
                 {2, -1, 5, 5, -1}},
        DrawCase{"an_empty_block", {"DRAW U = 0 TO 1", "X = U"}, {0, -1}, {1, -1}},
        DrawCase{"circular_loops",
                 {"DISK A, B, C, D AT 0, 0 SIZE 1, 2", " X = A", "SPHERE A, B AT 0, 0, 0 SIZE 1",
                  "CYLINDER A, B, C, D AT 0, 0, 0 SIZE 1, 1, 2", "  Z = 1"},
                 {-1, -1, -1, -1, -1},
                 {2, -1, 3, 5, -1}}),
    [](const auto& info) { return info.param.name; });

TEST(LinkDrawLoops, AFourthCombinedDrawIsReportedAtItsLine) {
  std::vector<DetailLine> lines = section({"A = 1", "DRAW T = 0 TO 1", " DRAW W = 0 TO 1",
                                           "  DRAW V = 0 TO 1", "   DRAW U = 0 TO 1", "    X = U"});
  language::DrawState draw_state;
  RecordingChannel channel;
  EXPECT_FALSE(link_draw_loops(draw_state, lines, channel));
  EXPECT_EQ(channel.pending, 24);
  EXPECT_EQ(draw_state.line_message, "More than three combined draw loops");
  EXPECT_EQ(draw_state.current_line, 1);
}

}  // namespace
}  // namespace korvand::language
