#pragma once
// The line a long compile or export rewrites on stderr as it goes: the frame, the rate and the
// time left. Shown only where the caller says (a terminal, not -q).

#include <chrono>
#include <string>

namespace korvand::cli {

class ProgressLine {
 public:
  // A compile keeps its last line, so that its messages follow it; an export wipes it at the end
  // and clears what a longer line left each time.
  enum class Ending { kept, wiped };

  struct Style {
    std::string prefix;  // before "frame"
    Ending ending = Ending::kept;
    std::chrono::milliseconds every{0};  // at most this often
  };

  // frames: the video's frames, counted from 0; first: the first frame this run does.
  ProgressLine(bool shown, int first, int frames, Style style);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Names frame (from 0, as COUNT and --frames count) with done frames finished in this run.
  void show(int frame, int done);
  // Ends the line, so that what follows starts on a line of its own.
  void finish();

 private:
  bool shown_;
  int first_;
  int frames_;
  Style style_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point shown_at_;
  bool drawn_ = false;
};

}  // namespace korvand::cli
