#pragma once
// The playback of one named video file, without the file chooser or its prompts: for
// `korvand play`. The keys are those of the playback screen: Enter or Right plays forwards, Left
// backwards, Down and Up step one frame with its information line; any other key leaves.

#include <filesystem>
#include <string>

#include "environment/environment.h"
#include "platform/platform.h"

namespace korvand::editors {

// Plays the file until a key other than the play keys; false with a message in error when it cannot
// be played.
bool play_one_video(platform::Machine& machine, const environment::Environment& environment,
                    const std::filesystem::path& path, std::string& error);

}  // namespace korvand::editors
