/*
 * Compares the two renderings of a fault, the one-line text and the JSON object, with exact
 * expected strings. Both tests build their faults in memory, mostly through one helper, so no file
 * named here has to exist.
 */
#include "cli/faults.h"

#include <gtest/gtest.h>

namespace korvand::cli {
namespace {

Fault at(std::string file, int line, int column, std::string where, std::string message) {
  Fault fault = fault_in(std::move(file), std::move(message));
  fault.line = line;
  fault.column = column;
  fault.where = std::move(where);
  return fault;
}

// The line editors read: a place they take for a file only where it is one.
TEST(Faults, TextAsCompilersWriteIt) {
  Fault warned = fault_in("KORVAND.CFG", "short", Severity::warning);
  Fault suggested = fault_in("FIXED", "no such file");
  suggested.suggestion = "FIXED.WBJ";
  const struct {
    Fault fault;
    std::string text;
  } cases[] = {
      {at("A.WNM.txt", 16, 23, "", "unknown statement"),
       "A.WNM.txt:16:23: error: unknown statement"},
      {at("A.WNM.txt", 6, 0, "", "TOY.WBJ not found"), "A.WNM.txt:6: error: TOY.WBJ not found"},
      {at("TOY.WBJ", 0, 0, "part BALL, line 3, column 2", "x"),
       "TOY.WBJ: error: part BALL, line 3, column 2: x"},
      {warned, "KORVAND.CFG: warning: short"},
      {fault_in("", "-j takes a number"), "korvand: error: -j takes a number"},
      {suggested, "FIXED: error: no such file; did you mean FIXED.WBJ?"},
      // Code page 437 that reached a message unconverted comes out as UTF-8.
      {at("U.WBJ", 0, 0, "part P\x82", "x"), "U.WBJ: error: part P\xc3\xa9: x"},
      {fault_in("W.WNM", "\xc3\xa9OBJ.WBJ"), "W.WNM: error: \xc3\xa9OBJ.WBJ"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_text(c.fault), c.text);
}

TEST(Faults, JsonSplitsTheSuggestionAndEscapes) {
  // The suggestion is cut out of the middle of the message: what follows it, here the part and the
  // control characters, must stay and be escaped.
  const Fault fault = with_suggestion(at("B \"1\".txt", 3, 3, "",
                                         "unknown statement SPHER; did you mean SPHERE? "
                                         "(part B)\t\x01"));
  EXPECT_EQ(fault_json(fault),
            "{\"file\": \"B \\\"1\\\".txt\", \"line\": 3, \"column\": 3, \"severity\": \"error\", "
            "\"message\": \"unknown statement SPHER (part B)\\t\\u0001\", \"suggestion\": "
            "\"SPHERE\"}");
  // A column without a line is dropped too, so column 4 gives null, and the where text moves to
  // the front of the message.
  EXPECT_EQ(fault_json(at("T.WBJ", 0, 4, "part A, line 1", "x")),
            "{\"file\": \"T.WBJ\", \"line\": null, \"column\": null, \"severity\": \"error\", "
            "\"message\": \"part A, line 1: x\", \"suggestion\": null}");
}

}  // namespace
}  // namespace korvand::cli
