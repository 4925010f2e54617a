#pragma once
// The compile session around compile_frames: one compile of a video at a time (a lock that dies
// with its process), what an existing video and its compile state mean, cutting a video back to
// its whole frames, and the state stored after every frame so that a compile can be continued
// with the bytes of one that never stopped. The command line and the interactive compile both
// go through it; each keeps only its own questions and messages.
//
// The command line's compile state, NAME.VAR beside NAME.VDO, little-endian:
//   0     16    the video name field
//   16    1712  the globals after the last frame written (as korvand.var holds them)
//   1728  4     the frames of the video it describes
//   1732  8     the video's length after them
//   1740  4     the time the next frame starts at (float32, added up frame by frame)
//   1744  4     the random generator's state for the next frame
// The interactive program keeps korvand.var in its start directory (compile_frames writes it).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/break_channel.h"
#include "platform/files.h"
#include "runners/compile.h"
#include "video/video_file.h"

namespace korvand::runners {

struct VideoCompileState {
  VideoNameField video_name{};
  CarriedState next;  // next.globals as the last frame left them
  std::uint32_t frames = 0;
  std::uint64_t video_length = 0;
};
inline constexpr std::size_t older_video_compile_state_size = compile_state_size + 4 + 8;
inline constexpr std::size_t video_compile_state_size = older_video_compile_state_size + 4 + 4;

std::array<std::uint8_t, video_compile_state_size> encode_video_compile_state(
    const VideoCompileState& state);
// None, with fault in words ("is not a compile state", "holds the global 3 without a name"),
// when the bytes are not a sound state: a wrong length, the older record without the time and
// the random generator, or globals no compile leaves (a name without its terminator, an empty
// or blank name, a duplicate, names past the count, a count outside 0 to 100).
std::optional<VideoCompileState> decode_video_compile_state(std::span<const std::uint8_t> bytes,
                                                            std::string& fault);

// What a video file holds before a compile.
enum class VideoAnswer {
  refuse,            // frames there: nothing is touched
  restart,           // whatever is there is replaced
  continue_compile,  // go on after the frames its compile state describes
  append,            // all frames again after the old ones
};

// Why settle() leaves the video alone, with what the messages need.
enum class SettleFault {
  none,
  not_a_video,       // a file of other bytes
  damaged,           // ends inside a frame, and the answer does not allow cutting it back
  holds_frames,      // frames there and no answer
  state_missing,     // --continue without a state file
  state_unreadable,  // detail says why
  state_other_video,
  state_mismatch,     // the state describes more frames, or other bytes, than the video holds
  frames_past_state,  // frames more than a killed compile can leave
  cannot_cut,         // detail: the system's reason
};

struct Settled {
  SettleFault fault = SettleFault::none;
  std::string detail;
  int frames = 0;                  // whole frames of the video (after any cut)
  std::uint64_t video_length = 0;  // whole length
  std::uint64_t damaged_from = 0;  // where the damage starts, when there was some
  bool cut_damage = false;         // the damaged end was cut back to the whole frames
  int cut_frame = -1;              // a frame past the state was cut: its number from 0
  std::string state_video;         // the video name the state belongs to
  std::uint32_t state_frames = 0;  // what the state describes
  std::uint64_t state_length = 0;
};

class CompileSession {
 public:
  // video: the video file; state: the command line's state file beside it (empty: none, the
  // interactive program's korvand.var, which compile_frames keeps).
  CompileSession(std::filesystem::path video, std::filesystem::path state)
      : video_(std::move(video)), state_(std::move(state)) {}

  // One compile of the video at a time, held until the session goes.
  platform::FileLock::Result lock(long& holder, std::string& error);

  // The command line's answer applied to the video and its state, for a compile of
  // name's frames, starting where the answer says; first_written > 0 for a range. A restart
  // reads nothing of what is there (its Settled holds no frames).
  Settled settle(VideoAnswer answer, const VideoNameField& name, int first_written);

  // The interactive program's answer to a video of frames_in_file frames and total bytes: as
  // prepare_existing_video, but a replaced video is emptied in place (through a link, keeping
  // its mode) rather than removed.
  CompileStart settle_interactive(int frames_in_file, std::uint32_t total, ExistingVideo answer,
                                  video::Palette& chart, platform::BreakChannel& channel);

  // Where compile_frames starts, and whether a compile state can describe the result.
  const CompileStart& start() const { return start_; }
  int frames_kept() const { return frames_kept_; }
  bool keeps_state() const { return keeps_state_; }

  // Before the compile: after frames kept, chart becomes the video's own palette, so that the
  // new frames share the old colours. False, with error, when that cannot be done.
  bool begin(video::Palette& chart, std::string& error);

  // The prepare_video hook, before the first frame is written: when the compile starts from
  // nothing, the video emptied in place, then the state of no frames stored. False, with error
  // ("cannot replace PATH: reason"), when that cannot be done.
  bool make_way(const VideoNameField& name, float increment, std::string& error);

  // The save_state hook: the state after each written frame, kept on the disk only at finish.
  std::function<bool(const StoredFrame&, std::string&)> state_saver(const VideoNameField& name);

  // After the compile, stopped or not: the state put on the disk, and a video emptied for a
  // compile that wrote nothing removed again (a link stays).
  bool finish(std::string& error);

 private:
  bool continue_from_state(const VideoNameField& name, video::VideoLayout& layout,
                           Settled& settled);
  bool cut(const video::VideoLayout& layout, int frames, Settled& settled);
  bool empty_video(std::string& error);

  std::filesystem::path video_;
  std::filesystem::path state_;
  platform::FileLock lock_;
  platform::RepeatedSave state_save_{state_};
  CompileStart start_;
  int frames_kept_ = 0;
  bool fresh_ = false;        // the compile starts from no frames
  bool keeps_state_ = true;   // a range that does not follow the frames kept: no state
  bool emptied_ = false;      // begin emptied the video in place
  bool saved_state_ = false;  // a state was stored since begin
  int frames_in_state_ = 0;
};

}  // namespace korvand::runners
