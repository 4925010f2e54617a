/*
 * Checks the WRITE and READ statements that move arrays to and from data files, and how a file
 * name is built from a string list. The name table calls data_file_name directly; the other tests
 * run whole statements in a temporary directory and then look at the file's bytes, the arrays or
 * the messages. Arrays and error counts live in one variable set per test, so a statement sees
 * what earlier ones declared, and a test that expects several failures clears the count between
 * them.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "language/data_files.h"
#include "language/detail_fixture.h"

namespace korvand::language {
namespace {

namespace fs = std::filesystem;
using testing::DetailRun;
using testing::TestLine;

// With errors at 0 the name is checked and message ignored; otherwise message is checked and name
// ignored.
struct NameCase {
  std::string list;  // the string list after WRITE
  std::string name;  // when no message is expected
  std::string message{};
  int errors = 0;
};

// GoogleTest finds this by argument type and shows the string list in place of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.list;
}

class FileNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTable, BuildsNameOrCountsStringError) {
  const NameCase& c = GetParam();
  DetailRun run;
  // Gives COUNT a known value, so that "F", COUNT becomes F3.
  run.set.count = 3;
  TestLine line("WRITE " + c.list + " FLOAT A");
  DataFileName name;
  const std::size_t next = data_file_name(line.ref(), run.set, name, data_extension);
  // The returned index must point at the token after the list, for refused names too, so that the
  // caller can go on to the type.
  EXPECT_EQ(line.ref().code(next), keyword::float_);
  EXPECT_EQ(run.set.string_errors, c.errors);
  if (c.errors == 0) {
    EXPECT_EQ(name.view(), c.name);
  } else {
    EXPECT_EQ(run.message(), c.message);
  }
}

// The counts are exact: "DATA1.TX-" must add two errors, the other refused names one. Eight
// characters before the dot pass and nine do not, and an empty name gets the same message as one
// too long. In the longest list "F", 3, ".X" and 12 join to F3.X12, whose extension has its three
// characters only once the number is added.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTable,
    ::testing::Values(NameCase{"\"DATA1\"", "DATA1.DAT"}, NameCase{"\"DATA1.TXT\"", "DATA1.TXT"},
                      NameCase{"\"ABCDEFGH\"", "ABCDEFGH.DAT"},
                      NameCase{"\"F\", COUNT", "F3.DAT"},  // text and numbers combine
                      NameCase{"\"F\", COUNT, \".X\", 12", "F3.X12"},
                      NameCase{"\"DATA1.TX\"", "", "File extension 3 characters", 1},
                      NameCase{"\"DATA1.TXTX\"", "", "File extension 3 characters", 1},
                      NameCase{"\"DATA1.TX-\"", "", "File name syntax error", 2},
                      NameCase{"\"DATA1.TXT.\"", "", "File name syntax error", 1},
                      NameCase{"\"ABCDEFGHI\"", "", "File name 8 character maximum", 1},
                      NameCase{"\"\"", "", "File name 8 character maximum", 1},
                      NameCase{"\".DAT\"", "", "File name 8 character maximum", 1},
                      NameCase{"\"DA-TA\"", "", "File name syntax error", 1},
                      NameCase{"\"../X\"", "", "File name 8 character maximum", 1},
                      NameCase{"\"A B\"", "", "File name syntax error", 1},
                      NameCase{"-1", "", "File name 8 character maximum", 1}));

struct DataFilesTest : ::testing::Test {
  fs::path directory;
  DetailRun run;

  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a writable string, and directory can be set
    // only afterwards.
    std::string pattern = (fs::temp_directory_path() / "korvand-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(directory, error);
  }

  // Sends WRITE and READ to the data file functions with this test's directory; other statements
  // go to the fixture, which does not run these two.
  void execute(const std::string& text) {
    TestLine line(text);
    if (line.ref().code(0) == keyword::write) {
      write_data_statement(line.ref(), run.set, directory);
    } else if (line.ref().code(0) == keyword::read) {
      read_data_statement(line.ref(), run.set, run.draw_state, directory);
    } else {
      run.execute(text);
    }
  }

  std::string file_text(const std::string& name) const {
    // Binary mode keeps CR LF as it stands in the file. A file that cannot be opened reads as an
    // empty string.
    std::ifstream file(directory / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  void put_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }

  // Arrays are indexed by capital letter, A at 0; a lower-case letter would index past them.
  std::vector<float> floats(char letter) const {
    const auto data = run.set.arrays[letter - 'A'].float_data();
    return {data.begin(), data.end()};
  }
  std::string chars(char letter) const {
    const auto data = run.set.arrays[letter - 'A'].char_data();
    return {data.begin(), data.end()};
  }
};

TEST_F(DataFilesTest, FloatFileIsFormattedTextWithCrLfBetweenLines) {
  run.execute_all("FLOAT A[3];A[0] = 1;A[1] = 2.5;A[2] = 0.001");
  execute("WRITE \"DATA1\" FLOAT A");
  ASSERT_EQ(run.set.string_errors, 0) << run.message();
  EXPECT_EQ(file_text("DATA1.DAT"), "1\r\n2.5\r\n1e-3");

  // READ declares the array itself: three lines fill B[0] to B[2], and the two elements left over
  // are 0.
  execute("READ \"DATA1\" FLOAT B[5]");
  EXPECT_EQ(floats('B'), (std::vector<float>{1, 2.5f, 0.001f, 0, 0}));
  execute("READ \"data1\" FLOAT C[2]");
  EXPECT_EQ(floats('C'), (std::vector<float>{1, 2.5f}));
  EXPECT_EQ(run.set.errors + run.set.string_errors, 0) << run.message();
}

TEST_F(DataFilesTest, WhatWriteWroteReadsBackTheSame) {
  run.execute_all("FLOAT A[7][9];CHAR S[256]");
  auto values = run.set.arrays[0].float_data();
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.125f - 50;
  values[1] = 1e10f;
  values[2] = -3.5e-7f;
  values[3] = 1234567;
  auto bytes = run.set.arrays['S' - 'A'].char_data();
  // Runs from 255 down to 0, so each byte value occurs once, among them 0, CR and LF, which a text
  // conversion would change.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(255 - i);
  execute("WRITE \"GRID\" FLOAT A");
  execute("WRITE \"BYTES.BIN\" CHAR S");
  execute("READ \"GRID.DAT\" FLOAT B[7][9]");
  execute("READ \"BYTES.BIN\" CHAR T[256]");
  ASSERT_EQ(run.set.errors + run.set.string_errors, 0) << run.message();
  EXPECT_EQ(floats('B'), floats('A'));
  EXPECT_EQ(chars('T'), chars('S'));
  EXPECT_EQ(file_text("BYTES.BIN").size(), 256u);
}

TEST_F(DataFilesTest, CharFileIsExactlyTheElementBytes) {
  run.execute_all("CHAR S[10];S$ = \"AB\"");
  execute("WRITE \"S\" CHAR S");
  // The length is given because the literal holds zero bytes, at the first of which the string
  // would otherwise end.
  EXPECT_EQ(file_text("S.DAT"), std::string("AB\0\0\0\0\0\0\0\0", 10));
}

TEST_F(DataFilesTest, ShorterOrLongerFilesNeverOverrunTheArray) {
  put_file("SHORT.DAT", "xyz");
  put_file("LONG.DAT", std::string(100, 'L'));
  execute("READ \"SHORT\" CHAR S[5]");
  execute("READ \"LONG\" CHAR T[5]");
  put_file("FEW.DAT", "1\r\n2");
  put_file("MANY.DAT", "1\n2\n3\n4\n5\n6\n7\n8");
  execute("READ \"FEW\" FLOAT A[4]");
  // Four of the eight lines are taken, filling B row by row; a bare LF ends a line as well as CR
  // LF does.
  execute("READ \"MANY\" FLOAT B[2][2]");
  EXPECT_EQ(run.set.errors + run.set.string_errors, 0) << run.message();
  EXPECT_EQ(chars('S'), std::string("xyz\0\0", 5));
  EXPECT_EQ(chars('T'), "LLLLL");
  EXPECT_EQ(floats('A'), (std::vector<float>{1, 2, 0, 0}));
  EXPECT_EQ(floats('B'), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(DataFilesTest, LinesThatAreNoNumbersReadAsZero) {
  const std::string thirty_blanks(30, ' ');
  put_file("MIXED.DAT", "abc\r\n  7.5xyz\r\n\r\n-2e1\n+3\n--4\ninf\nnan\n1e50\n.5\n\t-0.25\n" +
                            thirty_blanks + "9\n6");
  execute("READ \"MIXED\" FLOAT A[14]");
  // One element per line, in order: an empty line uses up an element as 0, 1e50 is beyond a float
  // and gives 0, and the fourteenth element has no line left.
  EXPECT_EQ(floats('A'), (std::vector<float>{0, 7.5f, 0, -20, 3, 0, 0, 0, 0, 0.5f, -0.25f,
                                             0,  // only the first 30 characters of a line count
                                             6, 0}));
}

TEST_F(DataFilesTest, WriteReplacesTheFileThatWasThere) {
  put_file("D.DAT", "old contents that are longer");
  run.execute_all("FLOAT A[1];A[0] = 4");
  execute("WRITE \"D\" FLOAT A");
  EXPECT_EQ(file_text("D.DAT"), "4");
}

TEST_F(DataFilesTest, WriteNeedsAnArrayOfTheStatedType) {
  run.execute("FLOAT A[2]");
  for (const char* statement : {"WRITE \"D\" CHAR A", "WRITE \"D\" FLOAT B"}) {
    // Cleared so that each statement is seen to add its own error.
    run.set.string_errors = 0;
    execute(statement);
    EXPECT_EQ(run.set.string_errors, 1) << statement;
    EXPECT_EQ(run.message(), "Data write error");
  }
  // Both statements were refused before a file was created.
  EXPECT_FALSE(fs::exists(directory / "D.DAT"));
}

TEST_F(DataFilesTest, WriteIntoADirectoryThatCannotBeWrittenIsAWriteError) {
  run.execute("FLOAT A[2]");
  // The temporary line lives until the end of this statement, so the reference into it stays valid
  // during the call.
  write_data_statement(TestLine("WRITE \"D\" FLOAT A").ref(), run.set, directory / "missing");
  EXPECT_EQ(run.message(), "Data write error");
}

TEST_F(DataFilesTest, ReadFailures) {
  execute("READ \"NONE\" FLOAT A[2]");
  EXPECT_EQ(run.message(), "Data file not found");
  EXPECT_EQ(run.set.arrays[0].type, ArrayType::none);  // nothing declared

  put_file("D.DAT", "1\r\n2");
  run.set.string_errors = 0;
  // A already exists with one element, so READ cannot declare it again; the old array must keep
  // its size and value.
  run.execute("FLOAT A[1]");
  execute("READ \"D\" FLOAT A[2]");
  EXPECT_EQ(run.channel.pending, platform::error_code::statement_error);
  EXPECT_EQ(run.draw_state.line_message, "Variable array cannot be allocated");
  EXPECT_EQ(floats('A'), (std::vector<float>{0}));

  // A fresh run, as the first still holds its message and raised code. D.DAT exists in the
  // directory, so the failure comes from the size 0.
  DetailRun other;
  TestLine bad_size("READ \"D\" FLOAT B[0]");
  read_data_statement(bad_size.ref(), other.set, other.draw_state, directory);
  EXPECT_EQ(other.draw_state.line_message, "Float 1 to 16000 elements");
}

TEST_F(DataFilesTest, FindsAFileWhateverTheCaseOfItsName) {
  put_file("lower.dat", "5");
  execute("READ \"LOWER\" FLOAT A[1]");
  EXPECT_EQ(floats('A'), (std::vector<float>{5}));
}

}  // namespace
}  // namespace korvand::language
