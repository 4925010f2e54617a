#pragma once
// The animation compile without its screens: the frames of an animation computed one after
// another from its time details and appended to its video file as key frames, the compile
// state korvand.var written after every frame so that an interrupted compile can be continued,
// and the loading of the object files the frames are drawn from.
//
// korvand.var, little-endian:
//   0    16    the video name field as held in the document
//   16   1712  the globals after the frame: time, increment (float32), count, global count
//              (int16), 100 names of 13 bytes, 100 float32 values

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/draw_state.h"
#include "language/random.h"
#include "language/variables.h"
#include "platform/break_channel.h"
#include "platform/files.h"
#include "render/screen.h"
#include "runners/runners.h"
#include "video/palette.h"

namespace korvand::runners {

inline constexpr std::string_view compile_state_file = "korvand.var";
inline constexpr std::size_t globals_size = 1712;
inline constexpr std::size_t compile_state_size = 16 + globals_size;

using VideoNameField = std::array<char, 16>;

std::array<std::uint8_t, globals_size> encode_globals(const language::AnimationGlobals& globals);
language::AnimationGlobals decode_globals(std::span<const std::uint8_t, globals_size> bytes);

// Replaces korvand.var in directory. False when it cannot be written (the old file then stays).
// With SaveSync::later the caller puts it on the disk (platform::sync_file) when it is done.
bool save_compile_state(const language::AnimationGlobals& globals, const VideoNameField& video_name,
                        const std::filesystem::path& directory,
                        platform::SaveSync sync = platform::SaveSync::now);
// The bytes of korvand.var.
std::array<std::uint8_t, compile_state_size> encode_compile_state(
    const language::AnimationGlobals& globals, const VideoNameField& video_name);
// Code 16 when the file cannot be read or belongs to another video name; the globals are then
// left as they were.
void load_compile_state(language::AnimationGlobals& globals, const VideoNameField& video_name,
                        const std::filesystem::path& directory, platform::BreakChannel& channel);

// Object files given as their bytes, by entry name, instead of read from the work directory:
// the command line's objects made from their text forms.
using GivenObjects = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// name + ".WBJ" of directory (or the bytes given for name), its parts only, every part line
// checked: a missing file raises code 20 and gives nothing; a file that ends inside its parts
// code 21 and nothing, explained ("MOON.WBJ: the file ends in part 3") on the channel first;
// each wrong line raises code 26 (the object is still given). The object's name is the file name.
std::optional<RunObject> load_compile_object(std::string_view name,
                                             const std::filesystem::path& directory,
                                             platform::BreakChannel& channel,
                                             const GivenObjects* given = nullptr);

// An object of the animation: the object file's name and the action details that drive it.
struct CompileEntry {
  std::string name;  // a name beginning with the divider character ends the list
  std::vector<std::string> action_lines;
};

struct AnimationJob {
  VideoNameField video_name{};
  std::vector<CompileEntry> objects;
  std::vector<std::string> camera_lines;
  std::vector<std::string> light_lines;
  float start_time = 0.0f;
  float increment = 0.0f;
  int frames = 0;
  video::Palette chart{};
  std::vector<GlobalPreset> globals;  // defined before frame 0
  GivenObjects given_objects;         // read instead of their files
};

struct CompileDirectories {
  std::filesystem::path work;   // object and data files
  std::filesystem::path video;  // the video file
  std::filesystem::path start;  // korvand.var
};

// The video's file name: the name field, or NAMELESS when it is empty, with ".VDO".
std::string video_file_name(const VideoNameField& video_name);

// What to do with a video file that already holds frames.
enum class ExistingVideo {
  replace,           // empty it and start at frame 0
  continue_compile,  // go on after its last frame with the state of korvand.var
  append,            // start at frame 0 again, the new frames after the old ones
};

// What a frame leaves the next one: the time as the compile has added it up frame by frame, the
// random generator, and the globals.
struct CarriedState {
  float time = 0.0f;
  language::RandomGenerator random;
  language::AnimationGlobals globals;
};

// Where the compile starts: the frame counter, and the frame data already in the file.
struct CompileStart {
  int first_frame = 0;
  std::uint32_t total = 0;
  // Frames below it are computed only for the state they leave the next one, and not written:
  // the frames from it on are those of the whole compile.
  int first_written = 0;
  // The state frame first_frame starts from, as a compile of all the frames before left it.
  // Without it a continued compile takes the globals of korvand.var, the time first_frame
  // increments after the start and the random generator seeded afresh.
  std::optional<CarriedState> carried;
};

// What a written frame leaves: the state the next frame starts from and the video's length.
struct StoredFrame {
  const CarriedState& next;
  std::uint64_t video_length = 0;
};

struct CompileHooks {
  std::function<std::uint64_t()> milliseconds;  // the clock of the processing time
  // Each computed frame before it is written, to be shown; may be empty.
  std::function<void(int frame, const render::Screen& screen)> frame_drawn;
  // Stores the state after each written frame, in place of korvand.var in directories.start.
  // False (error says why) stops the compile with code 22: the frame stays in the video, which
  // then holds one frame more than the state describes. With threads it is called on the thread
  // that writes the frames, so it must leave the channel and the other hooks alone.
  std::function<bool(const StoredFrame& frame, std::string& error)> save_state;
  // After each frame whose state was stored, on the calling thread; may be empty.
  std::function<void()> state_stored;
  // Once before the first frame is written, on the thread that writes them: readies the video
  // (the command line empties an old one there, while the first frames are drawn). False (error
  // says why) stops the compile with code 22 before any frame is written. May be empty.
  std::function<bool(std::string& error)> prepare_video;
};

struct CompileOutcome {
  bool broken = false;      // a code waits on the channel for the caller to report
  int frame_counter = 0;    // advanced past an interrupted frame too
  std::string object_name;  // the entry being drawn at the break
  int object_index = 0;     // and its index among the entries
  std::uint32_t total = 0;  // frame data of the whole file
  int frames_written = 0;
  long elapsed_seconds = 0;  // rounded up, at least 1
  std::uint64_t elapsed_milliseconds = 0;
};

// Computes and appends frames start.first_frame to job.frames - 1. The DrawState holds the
// report values of a break.
//
// With threads above 1 the frames are drawn on that many threads and written in order; the file,
// korvand.var and the report are those of the compile one frame after another. A frame that
// carries variables or random numbers to the next is started from the state the frames before
// leave, and the compile goes one frame at a time where that state cannot be known in advance.
// The channel is then asked only from the calling thread, and the frame_drawn and state_stored
// hooks are called there, in order.
// Whether the frames before start.first_written are run without drawing (their camera and action
// details alone, a small part of the work) rather than drawn in full and left unwritten: true when
// no part or light line can change the state the next frame starts from.
bool skips_without_drawing(const AnimationJob& job, const std::filesystem::path& work);

CompileOutcome compile_frames(const AnimationJob& job, const CompileStart& start,
                              const CompileDirectories& directories,
                              const RunnerEnvironment& environment, language::DrawState& draw_state,
                              platform::BreakChannel& channel, const CompileHooks& hooks,
                              int threads = 1);

}  // namespace korvand::runners
