#pragma once
// The files of the subcommands: why an input cannot be read, and what they may write. An output
// never destroys an input: it is refused when it is the same file as one of the command's inputs
// (also through a link), when it is a start-up file (KORVAND.CFG, KORVAND.RGB, KORVAND.FNF,
// korvand.var, the help's korvand.hlp and korvand.lex, the editor's KORVAND.TXT) or when its name
// says another kind of file than the one written; and when it is something a save never replaces (a
// directory, FIFO, device or socket).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace korvand::cli {

// The kinds of file the subcommands write, each with the extensions its name may end in.
enum class OutputKind { png, gif, mp4, webm, html, video, document_text, object, animation, frame };

// Why an output is not written, with the exit status that says it: 2 for an output the command
// line should not have named, 1 for one whose directory is missing, as for any file that cannot
// be written.
struct Refusal {
  std::string reason;
  int status = exit_usage;
  std::string file;  // the output the reason is about, told before it; empty: none
  // "FILE: reason", or the reason alone.
  std::string text() const { return file.empty() ? reason : file + ": " + reason; }
};

// Why output must not be written, or nothing when it may. inputs are the files the command
// reads; the start-up files are those of the current directory and any of those names.
std::optional<Refusal> refused_output(const std::filesystem::path& output, OutputKind kind,
                                      std::initializer_list<std::filesystem::path> inputs);

// Why path cannot be read as a file, in a few words ("no such file", "is a directory", the
// system's reason), or nothing when it can be opened.
std::optional<std::string> unreadable(const std::filesystem::path& path);

// What a file given as a document is instead, by its bytes (and a .VDO by its name), as the
// reason after "FILE: " ("a video, not a document; ..."); nothing when it may be a document. A
// name with a document's extension is a document file, any other name (or any, with text) its
// text form.
std::optional<std::string> not_a_document(const std::filesystem::path& path,
                                          std::span<const std::uint8_t> bytes, bool text = false);

// For a compile, before its lock is taken: whether the video's folder exists and its name is one a
// save may replace. Touches no file, so a compile that is refused leaves the holder's video alone.
bool video_output_nameable(const std::filesystem::path& video, std::string& error,
                           bool* refused = nullptr);

// For a compile, with its lock held, before the first frame is computed: whether the video file can
// be opened for appending (made, when it does not exist yet). False with "cannot write PATH:
// reason". refused, when given, tells a name that is no file a save may replace (a FIFO, a device:
// a usage fault, as for every output) from a write the system refused.
bool video_output_possible(const std::filesystem::path& video, std::string& error,
                           bool* refused = nullptr);

}  // namespace korvand::cli
