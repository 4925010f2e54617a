#pragma once
// How the command line tells a fault: one line the way compilers write theirs, so that editors
// and their problem matchers find the place and the kind of it.
//
//   ROLL.WNM.txt:16:23: error: unknown statement
//   TOY.WBJ: error: part BALL, line 3, column 2: unknown statement   (a document file)
//   KORVAND.CFG: warning: ...
//   korvand: error: ...                                               (no file to point at)
//
// A document file is bytes: the place in it goes into the message, where tools do not take it
// for a file name.

#include <string>
#include <string_view>
#include <vector>

namespace korvand::cli {

enum class Severity { error, warning, note };

std::string_view severity_word(Severity severity);

struct Fault {
  std::string file;   // as the user named it; empty for none
  int line = 0;       // in a text file, from 1; 0 when there is none
  int column = 0;     // from 1; 0 when not known
  std::string where;  // the place inside a document file ("part BALL, line 3, column 2")
  Severity severity = Severity::error;
  std::string message;     // UTF-8
  std::string suggestion;  // a word the user probably meant; empty for none
};

// Text for the terminal: text that is not UTF-8 came from a document or a file name unconverted,
// and is code page 437, as the system's text is inside.
std::string shown(std::string_view text);

// A fault of the file as a whole.
Fault fault_in(std::string file, std::string message = {}, Severity severity = Severity::error);

// The fault's line, without the line end. A suggestion is told after the message.
std::string fault_text(const Fault& fault);

// "FILE: error: message" and "FILE: warning: message".
std::string error_text(std::string_view file, std::string_view message);
std::string warning_text(std::string_view file, std::string_view message);

// text as a JSON string, quotes included; its bytes are taken as they are.
std::string json_string(std::string_view text);

// The fault as one JSON object: file, line, column (null when not known), severity, message,
// suggestion (null for none).
std::string fault_json(const Fault& fault);

// A message that holds "; did you mean WORD?" as the message without it, and the word.
Fault with_suggestion(Fault fault);

// Where the faults of a run go: each line on stderr as it is found, or kept for one JSON array.
class FaultReport {
 public:
  // warnings: the errors told as warnings (of what is made all the same).
  explicit FaultReport(bool json = false, bool warnings = false)
      : json_(json), warnings_(warnings) {}
  void add(Fault fault);
  // Faults added while held are told at release: those at a line of the file by line, then the
  // others as they came.
  void hold() { held_ = true; }
  void release(std::string_view file);
  bool json() const { return json_; }
  // The faults kept, as a JSON array with a line end.
  std::string json_text() const;

 private:
  bool json_;
  bool warnings_;
  bool held_ = false;
  std::vector<Fault> faults_;
  std::vector<Fault> held_faults_;
};

}  // namespace korvand::cli
