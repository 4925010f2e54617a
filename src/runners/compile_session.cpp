/*
 * Decides what an existing video and its stored state mean for a new compile, then keeps the two
 * in step while frames are added. settle (or settle_interactive) inspects or cuts the video and
 * fills start_; for the command line it also sets frames_kept_, fresh_ and keeps_state_, which the
 * later calls rely on. begin then loads the palette of kept frames, make_way empties the video for
 * a compile from nothing, the function from state_saver stores a state per written frame, and
 * finish syncs the last one. The order matters: begin sets the count that the saver advances, and
 * make_way must run before the first frame is written.
 */
#include "runners/compile_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <system_error>

namespace korvand::runners {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first by shifting, so the file does not depend on the machine's byte order:
// 0x01020304 becomes 04 03 02 01. The caller must leave four bytes from at; nothing is checked
// here.
void put_u32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t v = 0;
  // Each byte is widened before the shift, so a top byte of 0x80 or more does not land in the sign
  // bit of an int.
  for (std::size_t k = 0; k < 4; ++k) v |= std::uint32_t{in[at + k]} << (8 * k);
  return v;
}

std::string field_text(std::span<const char> field) {
  // A field without a zero gives its whole length, so callers to whom the terminator matters test
  // for it first.
  return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Globals as a compile leaves them: count names, each a letter, then upper-case letters and digits,
// closed by a zero, no two the same, and nothing in the slots after them. Else the fault in words.
std::string globals_fault(const language::AnimationGlobals& globals) {
  const int count = globals.global_count;
  // Once this has passed, count lies in 0 to max_globals and the casts to size_t in the loop below
  // cannot change it.
  if (count < 0 || static_cast<std::size_t>(count) > language::max_globals) {
    return "holds " + std::to_string(count) + " globals, where 0 to " +
           std::to_string(language::max_globals) + " can be";
  }
  std::set<std::string> seen;
  for (std::size_t slot = 0; slot < language::max_globals; ++slot) {
    const auto& name = globals.global_names[slot];
    const std::string number = "global " + std::to_string(slot + 1);
    if (slot >= static_cast<std::size_t>(count)) {
      // The whole slot is looked at, not just its first character, so bytes left behind a leading
      // zero count as a name too.
      if (std::any_of(name.begin(), name.end(), [](char c) { return c != '\0'; })) {
        return "holds a name in " + number + ", past its count of " + std::to_string(count);
      }
      continue;
    }
    // Must come before field_text, which would accept a full field as a name. A 13-byte slot
    // therefore holds at most 12 characters.
    if (std::find(name.begin(), name.end(), '\0') == name.end()) {
      return "holds " + number + " without the zero that ends its name";
    }
    const std::string text = field_text(name);
    if (text.empty()) return "holds " + number + " without a name";
    if (!std::all_of(text.begin(), text.end(), is_name_character)) {
      return "holds " + number + " with a character no name has";
    }
    if (text.front() < 'A' || text.front() > 'Z') {
      return "holds " + number + " with a name that does not begin with a letter";
    }
    // Compared up to the zero, so two names that differ only in the bytes after it are still the
    // same global.
    if (!seen.insert(text).second) return "holds the global " + text + " twice";
  }
  return {};
}

}  // namespace

std::array<std::uint8_t, video_compile_state_size> encode_video_compile_state(
    const VideoCompileState& state) {
  std::array<std::uint8_t, video_compile_state_size> bytes{};
  std::copy(state.video_name.begin(), state.video_name.end(), bytes.begin());
  const auto stored = encode_globals(state.next.globals);
  // Name field and globals fill bytes 0 to 1727 exactly as in korvand.var; the fields below extend
  // that record.
  std::copy(stored.begin(), stored.end(), bytes.begin() + state.video_name.size());
  put_u32(bytes, compile_state_size, state.frames);
  // The 64-bit length goes out as two halves, low one first, which together read as one
  // little-endian number: 0x100000002 stores 2 at 1732 and 1 at 1736.
  put_u32(bytes, compile_state_size + 4, static_cast<std::uint32_t>(state.video_length));
  put_u32(bytes, compile_state_size + 8, static_cast<std::uint32_t>(state.video_length >> 32));
  std::uint32_t time = 0;
  // The float's bits are copied unchanged, so a continued compile starts at exactly the
  // accumulated time, without rounding.
  std::memcpy(&time, &state.next.time, sizeof time);
  put_u32(bytes, older_video_compile_state_size, time);
  put_u32(bytes, older_video_compile_state_size + 4, state.next.random.state);
  return bytes;
}

std::optional<VideoCompileState> decode_video_compile_state(std::span<const std::uint8_t> bytes,
                                                            std::string& fault) {
  // The record has no version mark, so its size tells the formats apart: 1740 bytes is the older
  // one, 1748 the current one. The fixed offsets read below are in range only because both tests
  // come first.
  if (bytes.size() == older_video_compile_state_size) {
    fault =
        "is the compile state of an older version, without the time and random numbers the next "
        "frame needs";
    return std::nullopt;
  }
  if (bytes.size() != video_compile_state_size) {
    fault = "is not a compile state";
    return std::nullopt;
  }
  VideoCompileState state;
  std::copy(bytes.begin(), bytes.begin() + 16, state.video_name.begin());
  state.next.globals =
      decode_globals(std::span<const std::uint8_t, globals_size>(bytes.data() + 16, globals_size));
  state.frames = get_u32(bytes, compile_state_size);
  // The high half is widened to 64 bits before it is shifted by 32; as a 32-bit value it could not
  // be shifted that far.
  state.video_length = get_u32(bytes, compile_state_size + 4) |
                       std::uint64_t{get_u32(bytes, compile_state_size + 8)} << 32;
  const std::uint32_t time = get_u32(bytes, older_video_compile_state_size);
  std::memcpy(&state.next.time, &time, sizeof time);
  state.next.random.state = get_u32(bytes, older_video_compile_state_size + 4);
  if (std::find(state.video_name.begin(), state.video_name.end(), '\0') == state.video_name.end()) {
    fault = "holds a video name without the zero that ends it";
    return std::nullopt;
  }
  // An infinite or NaN time would stay so however many increments were added, and no later frame
  // would have a usable time.
  if (!std::isfinite(state.next.time)) {
    fault = "holds a time that is not a number";
    return std::nullopt;
  }
  // The text doubles as the verdict: empty means sound, so fault is left empty on success.
  fault = globals_fault(state.next.globals);
  if (!fault.empty()) return std::nullopt;
  return state;
}

platform::FileLock::Result CompileSession::lock(long& holder, std::string& error) {
  return lock_.take(video_, holder, error);
}

// ends[n - 1] is the length of the first n frames: with ends of 100, 180 and 250, keeping two
// frames cuts the file to 180 bytes. The layout passed in is out of date afterwards, so callers
// that go on scan again.
bool CompileSession::cut(const video::VideoLayout& layout, int frames, Settled& settled) {
  // Cut in place, through a link: none of its whole frames left makes it empty, not gone.
  std::error_code ec;
  fs::resize_file(video_, frames == 0 ? 0 : layout.ends[static_cast<std::size_t>(frames) - 1], ec);
  if (!ec) return true;
  settled.fault = SettleFault::cannot_cut;
  settled.detail = ec.message();
  return false;
}

bool CompileSession::continue_from_state(const VideoNameField& name, video::VideoLayout& layout,
                                         Settled& settled) {
  // Asks for one byte more than a sound record has, so that a longer file can show up as a wrong
  // size instead of passing as a state.
  const auto bytes = platform::read_file(state_, video_compile_state_size + 1);
  if (!bytes) {
    settled.fault = SettleFault::state_missing;
    return false;
  }
  const auto state = decode_video_compile_state(*bytes, settled.detail);
  if (!state) {
    settled.fault = SettleFault::state_unreadable;
    return false;
  }
  // Filled in before the checks, so that the refusals below can report what the state describes.
  settled.state_video = field_text(state->video_name);
  settled.state_frames = state->frames;
  settled.state_length = state->video_length;
  if (settled.state_video != field_text(name)) {
    settled.fault = SettleFault::state_other_video;
    return false;
  }
  const std::uint32_t frames = state->frames;
  const auto held = static_cast<std::uint32_t>(layout.frames());
  // Where the video's first frames end. The zeros for no frames and for too many keep the index
  // inside ends; the second case is refused by the next test anyway.
  const std::uint64_t length = frames == 0 ? 0 : frames <= held ? layout.ends[frames - 1] : 0;
  if (frames > held || length != state->video_length) {
    settled.fault = SettleFault::state_mismatch;
    return false;
  }
  // With a state of 10 frames, a video of 11 is one frame ahead and is cut back, while one of 12
  // is refused untouched.
  if (frames + 1 < held) {
    // More than a killed compile can leave: frames another compile added, which stay.
    settled.fault = SettleFault::frames_past_state;
    return false;
  }
  if (frames < held) {
    // Killed after the frame was appended and before its state was stored: it is done again.
    if (!cut(layout, static_cast<int>(frames), settled)) return false;
    // Frames count from 0, so after 10 kept frames the one cut is number 10. The new scan makes
    // the layout's total fit the shortened file.
    settled.cut_frame = static_cast<int>(frames);
    layout = video::scan_video(video_);
  }
  frames_kept_ = static_cast<int>(frames);
  start_ = {frames_kept_, layout.total, 0, {}};
  // Zero frames means the compile stopped between appending its first frame and storing the state
  // for it. There is then nothing to carry, and it starts over as a fresh one.
  if (frames > 0) start_.carried = state->next;
  fresh_ = frames == 0;
  return true;
}

Settled CompileSession::settle(VideoAnswer answer, const VideoNameField& name, int range_first) {
  Settled settled;
  start_ = {};
  frames_kept_ = 0;
  fresh_ = false;
  video::VideoLayout layout;  // read only when what is there counts
  // Captures by reference, so it reports the layout as it stands after any cut and new scan.
  // Refusals return without it.
  const auto finish_settling = [&] {
    settled.frames = layout.frames();
    settled.video_length = layout.whole_length;
    // A negative range_first means no range. With 10 frames kept, a range from 10 joins on and
    // keeps its state; one from 12 would leave a gap, so no state is kept.
    if (range_first >= 0) start_.first_written = range_first;
    // A range that does not follow the frames kept leaves a video that is not frames 0 to n: no
    // state can describe it, so --continue is refused rather than going on wrongly.
    keeps_state_ = range_first < 0 || std::max(start_.first_frame, range_first) == frames_kept_;
    return settled;
  };
  if (answer == VideoAnswer::restart) {
    fresh_ = true;  // whatever is there goes once the new state is stored
    return finish_settling();
  }
  layout = video::scan_video(video_);
  // An empty file is let through here: it holds no frames and is treated as a fresh start further
  // down.
  if (layout.status == video::FrameReader::Status::wrong_version && layout.file_size > 0) {
    settled.fault = SettleFault::not_a_video;
    return settled;
  }
  const bool header_cut = layout.status == video::FrameReader::Status::damaged;
  if (header_cut || layout.cut_off()) {
    settled.damaged_from = header_cut ? 0 : layout.whole_length;
    settled.frames = layout.frames();
    if (answer == VideoAnswer::refuse) {
      settled.fault = SettleFault::damaged;
      return settled;
    }
    // Only append and continue_compile get this far, since restart and refuse have already
    // returned.
    if (!cut(layout, layout.frames(), settled)) return settled;
    settled.cut_damage = true;
    layout = video::scan_video(video_);
  }
  // A video without frames counts as no video for the remaining answers, so continue_compile
  // starts afresh without asking for a state file.
  if (layout.frames() == 0) {
    fresh_ = true;
    return finish_settling();
  }
  switch (answer) {
    case VideoAnswer::refuse:
      settled.fault = SettleFault::holds_frames;
      settled.frames = layout.frames();
      return settled;
    case VideoAnswer::append:
      frames_kept_ = layout.frames();
      // The frame counter begins again at 0 while total goes on from the old frames. frames_kept_
      // still counts those, so the stored state covers the whole file.
      start_ = {0, layout.total, 0, {}};
      return finish_settling();
    default:
      if (!continue_from_state(name, layout, settled)) {
        settled.frames = layout.frames();
        settled.video_length = layout.whole_length;
        return settled;
      }
      return finish_settling();
  }
}

CompileStart CompileSession::settle_interactive(int frames_in_file, std::uint32_t total,
                                                ExistingVideo answer, video::Palette& chart,
                                                platform::BreakChannel& channel) {
  start_ = {};
  if (frames_in_file <= 0) return start_;
  if (answer == ExistingVideo::replace) {
    std::string ignored;
    empty_video(ignored);
    return start_;
  }
  video::read_video_palette(chart, video_, channel);
  // With 40 frames in the file, append starts at frame 0 and continue at frame 40. No state is
  // carried here, so a continued compile takes its globals from korvand.var.
  start_ = {answer == ExistingVideo::append ? 0 : frames_in_file, total, 0, {}};
  return start_;
}

bool CompileSession::empty_video(std::string& error) {
  // Through a link, and keeping the file's mode: the video is the same file with no frames.
  std::error_code ec;
  const fs::file_status status = fs::status(video_, ec);
  if (ec || !fs::exists(status)) return true;  // nothing there, or a link to nothing yet
  fs::resize_file(video_, 0, ec);
  if (ec) {
    error = "cannot replace " + video_.string() + ": " + ec.message();
    return false;
  }
  // Lets finish remove the file again if no frame was written to it.
  emptied_ = true;
  return true;
}

bool CompileSession::begin(video::Palette& chart, std::string& error) {
  // The saver counts on from here: after 10 kept frames, the third new one stores a state of 13.
  frames_in_state_ = frames_kept_;
  if (frames_kept_ > 0) {
    platform::QuietChannel channel;
    if (video::read_video_palette(chart, video_, channel) == 0 || channel.key_waiting()) {
      error = video_.string() + ": cannot read its palette";
      return false;
    }
  }
  if (fresh_) return true;  // make_way does the rest
  if (!keeps_state_) {
    std::error_code ignored;
    // The frames to come do not follow the kept ones, so the old state would no longer describe
    // the video.
    fs::remove(state_, ignored);
  } else {
    // The spare a killed compile left, also when nothing is left to draw.
    platform::remove_stale_temporaries(state_);
  }
  return true;
}

bool CompileSession::make_way(const VideoNameField& name, float increment, std::string& error) {
  if (!fresh_) return true;
  // The old video goes first (a state without its video counts for nothing), then the state
  // of no frames is stored before the first frame is written.
  if (!empty_video(error)) return false;
  if (keeps_state_) {
    // If the compile is killed after frame 0 is appended but before its state is stored,
    // continuing finds one frame against a state of none, cuts it and starts over.
    VideoCompileState state;
    state.video_name = name;
    state.next.globals.increment = increment;
    return platform::write_file_atomically(state_, encode_video_compile_state(state), error);
  }
  std::error_code ignored;
  fs::remove(state_, ignored);
  return true;
}

std::function<bool(const StoredFrame&, std::string&)> CompileSession::state_saver(
    const VideoNameField& name) {
  // name is copied but the session is held by pointer, so the session must outlive the returned
  // function.
  return [this, name](const StoredFrame& frame, std::string& error) {
    ++frames_in_state_;
    if (!keeps_state_) return true;
    const VideoCompileState state{name, frame.next, static_cast<std::uint32_t>(frames_in_state_),
                                  frame.video_length};
    // The disk gets the last state at finish.
    if (!state_save_.save(encode_video_compile_state(state), error)) return false;
    saved_state_ = true;
    return true;
  };
}

bool CompileSession::finish(std::string& error) {
  if (emptied_) {
    std::error_code ec;
    // The size test spares a video that did receive frames.
    if (!fs::is_symlink(video_, ec) && fs::file_size(video_, ec) == 0 && !ec) {
      fs::remove(video_, ec);
    }
  }
  state_save_.end();
  if (!saved_state_) return true;
  // Cleared first, so a second finish without a new save has nothing to sync.
  saved_state_ = false;
  return platform::sync_file(state_, error);
}

}  // namespace korvand::runners
