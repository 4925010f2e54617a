#pragma once
// The one place that knows which backends a build has and picks the machine a run gets. The
// commands that open a screen ask here and never name a backend themselves.

#include <filesystem>
#include <memory>

#include "platform/headless/headless_machine.h"
#include "platform/platform.h"

namespace korvand::platform {

// The machine for the interactive program in a window (or its terminal fallback), in the
// browser build the page; empty when this build has neither.
std::unique_ptr<Machine> open_window_machine();

// The machine a key script drives, with its snapshots written under snapshot_directory.
std::unique_ptr<headless::HeadlessMachine> open_scripted_machine(
    headless::Script script, LocalTime start, std::filesystem::path snapshot_directory);

}  // namespace korvand::platform
