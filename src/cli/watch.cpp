#include "cli/watch.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/document_input.h"
#include "cli/document_places.h"
#include "environment/environment.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a save changes: a rename puts another inode in place, a write the time or the size.
using Stamp = platform::FileStamp;

std::vector<Stamp> stamps_of(const std::vector<fs::path>& files) {
  std::vector<Stamp> stamps;
  stamps.reserve(files.size());
  for (const fs::path& file : files) stamps.push_back(platform::file_stamp(file));
  return stamps;
}

// Sleeps for span, looking at the interrupts now and then; false when one came.
bool rest(std::chrono::milliseconds span, const InterruptCount& interrupts) {
  const auto until = Clock::now() + span;
  for (;;) {
    // Interrupts are looked at before the time, so even a span of zero notices one. Sleeping in
    // slices of at most 20 ms keeps the answer to Ctrl-C quick when the span is long.
    if (interrupts() > 0) return false;
    const auto now = Clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(
        std::min<Clock::duration>(until - now, std::chrono::milliseconds(20)));
  }
}

std::optional<std::size_t> first_change(const std::vector<Stamp>& before,
                                        const std::vector<Stamp>& now) {
  for (std::size_t i = 0; i < before.size() && i < now.size(); ++i) {
    if (!(before[i] == now[i])) return i;
  }
  return std::nullopt;
}

// Adds exactly three paths, and watching_note subtracts that number. It must be called after the
// other files are in the list.
void add_start_files(std::vector<fs::path>& files) {
  const fs::path here = fs::current_path();
  for (const std::string_view name :
       {environment::configuration_file, environment::color_chart_file, environment::font_file}) {
    files.push_back(platform::find_file(here, name));
  }
}

std::string watching_note(const std::vector<fs::path>& files) {
  // The start-up files are always there: the note names what the user works on.
  const std::size_t own = files.size() > 3 ? files.size() - 3 : files.size();
  std::string note = "korvand: watching " + files.front().string();
  if (own > 1)
    note += " and " + std::to_string(own - 1) + (own == 2 ? " other file" : " other files");
  return note + "; Ctrl-C stops";
}

}  // namespace

int watch(const std::function<int()>& render, const std::function<std::vector<fs::path>()>& files,
          const InterruptCount& interrupts, const WatchTiming& timing,
          const std::function<bool()>& stop) {
  std::string last_note;
  for (;;) {
    // Taken before the render, so that a save made while it runs is seen once it ends.
    const std::vector<fs::path> read = files();
    const std::vector<Stamp> before = stamps_of(read);
    const int status = render();
    std::cout.flush();
    if (interrupts() > 0) return watch_ended_status;
    // No save of a document mends the command line.
    if (status == exit_usage || (stop && stop())) return status;
    const std::vector<fs::path> watched = files();
    const std::string note = watching_note(watched);
    if (note != last_note) std::cerr << note << "\n";
    last_note = note;
    std::vector<Stamp> rendered = stamps_of(watched);
    for (std::size_t i = 0; i < watched.size(); ++i) {
      const auto known = std::find(read.begin(), read.end(), watched[i]);
      if (known != read.end()) rendered[i] = before[static_cast<std::size_t>(known - read.begin())];
    }
    std::optional<std::size_t> changed = first_change(rendered, stamps_of(watched));
    while (!changed) {
      if (!rest(timing.poll, interrupts)) return watch_ended_status;
      changed = first_change(rendered, stamps_of(watched));
    }
    // Until the files stay as they are for a while.
    const auto give_up = Clock::now() + timing.longest_settle;
    std::vector<Stamp> seen = stamps_of(watched);
    while (Clock::now() < give_up) {
      if (!rest(timing.settle, interrupts)) return watch_ended_status;
      std::vector<Stamp> now = stamps_of(watched);
      if (now == seen) break;
      seen = std::move(now);
    }
    std::cerr << "korvand: " << watched[*changed].string() << " changed\n";
  }
}

std::vector<fs::path> display_inputs(const fs::path& object) {
  std::vector<fs::path> files = {find_document(object)};
  add_start_files(files);
  return files;
}

std::vector<fs::path> compile_inputs(const fs::path& animation) {
  const fs::path found = find_document(animation);
  std::vector<fs::path> files = {found};
  documents::AnimationDocument document;
  std::string error;
  if (read_animation_document(found, document, error)) {
    const fs::path directory = found.parent_path();
    std::set<std::string> seen;
    for (const documents::DetailGroup& entry : document.objects) {
      if (documents::is_divider(entry)) break;  // the entries after a divider take no part
      const std::string name = documents::field_text(entry.name) + ".WBJ";
      if (seen.insert(name).second) {
        files.push_back(directory / name);
        // The text form, which the compile takes when it is saved after the file.
        std::error_code ec;
        const fs::path text = directory / (name + ".txt");
        if (fs::exists(text, ec)) files.push_back(text);
      }
    }
  }
  add_start_files(files);
  return files;
}

}  // namespace korvand::cli
