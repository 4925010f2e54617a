/*
 * Turns a video into one self-contained web page. The exporter reads the video frame by frame,
 * encodes each picture as PNG and keeps it as base64 text in memory; the page builder then joins a
 * head with its placeholders filled in, the frames as quoted JavaScript strings, and a tail
 * holding the player script. The page is written only after reading has ended, so a video that
 * breaks off partway still gives a page of the frames before the damage, together with a failing
 * exit status.
 */
#include "cli/html_player.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/export.h"
#include "cli/video_frames.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace korvand::cli {
namespace {

// Packs three bytes into a 24-bit group and reads it back as four 6-bit digits. Missing bytes at
// the end count as zero and their digits become '='. For example, the two bytes 77 and 97 give the
// group 0x4D6100, hence the digits 19, 22 and 4 and one '=', "TWE=". Empty input gives empty text.
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // The exact length, with a partial group rounded up: 4 bytes give 6 / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t a = bytes[i];
    const std::uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const std::uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const std::uint32_t group = a << 16 | b << 8 | c;
    text += digits[group >> 18 & 63];
    text += digits[group >> 12 & 63];
    text += i + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? digits[group & 63] : '=';
  }
  return text;
}

// Text for an HTML element's content or a quoted attribute.
std::string escaped(const std::string& text) {
  // Each input character is looked at once, so the ampersands of the entities added here are not
  // escaped again. An apostrophe passes unchanged, so an attribute holding the result must be in
  // double quotes.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The player: the playback screen's keys (Right plays forwards, Left backwards, Enter goes on,
// Down and Up step with the frame number shown, Space pauses) and buttons for the same. The
// picture is scaled by whole steps, nearest neighbour, in the 4:3 shape of the screen.
constexpr const char* page_head = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>TITLE</title>
<style>
html, body { margin: 0; height: 100%; background: #000; color: #aaa; font: 14px sans-serif; }
body { display: flex; flex-direction: column; }
#stage { flex: auto; display: flex; align-items: center; justify-content: center; overflow: hidden; }
canvas { image-rendering: pixelated; image-rendering: crisp-edges; }
#bar { flex: none; display: flex; gap: 8px; align-items: center; justify-content: center; padding: 6px; }
button { background: #222; color: #ddd; border: 1px solid #555; padding: 3px 10px; font: inherit; cursor: pointer; }
#frame { min-width: 11em; text-align: center; font-family: monospace; }
</style>
</head>
<body>
<div id="stage"><canvas id="screen" width="WIDTH" height="HEIGHT"></canvas></div>
<div id="bar">
<button id="backwards" title="Play backwards (Left)">&#9664;&#9664;</button>
<button id="back" title="One frame back (Up)">&#9664;|</button>
<button id="pause" title="Pause (Space)">&#10074;&#10074;</button>
<button id="step" title="One frame on (Down)">|&#9654;</button>
<button id="forwards" title="Play forwards (Right)">&#9654;&#9654;</button>
<span id="frame"></span>
<span>TITLE</span>
</div>
<script>
"use strict";
const fps = FPS;
const frames = [
)page";

// Closes the frame array that page_head leaves open. Playback starts only when every image is
// decoded, and each is stored by its index because decoding may finish in any order. The timer
// fires twice per frame: at 20 frames a second it ticks every 25 ms, and 130 ms after run() the
// frame due is 2 past startFrame. run() restarts the clock at the current frame, so a change of
// direction goes on from the picture shown. wrap() also takes negative numbers: of 10 frames, -1
// is 9.
constexpr const char* page_tail = R"page(];
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const label = document.getElementById("frame");
const pictures = [];
let current = 0, direction = 1, playing = true, timer = null, started = 0, startFrame = 0;

function wrap(n) { return ((n % frames.length) + frames.length) % frames.length; }
function show(n) {
  current = wrap(n);
  const picture = pictures[current];
  if (picture) context.drawImage(picture, 0, 0);
  label.textContent = playing ? "" : "FRAME: " + current + " of " + (frames.length - 1);
}
// Frames follow the clock, not the timer's punctuality: a late tick skips to the frame due.
function tick() {
  const due = startFrame + direction * Math.floor((performance.now() - started) * fps / 1000);
  if (wrap(due) !== current) show(due);
  timer = setTimeout(tick, Math.max(1, 1000 / fps / 2));
}
function run() {
  clearTimeout(timer);
  started = performance.now();
  startFrame = current;
  tick();
}
function play(towards) {
  if (towards) direction = towards;
  playing = true;
  run();
}
function pause() { playing = false; clearTimeout(timer); show(current); }
function step(by) { direction = by; pause(); show(current + by); }

document.addEventListener("keydown", (e) => {
  const actions = { ArrowRight: () => play(1), ArrowLeft: () => play(-1), Enter: () => play(0),
    ArrowDown: () => step(1), ArrowUp: () => step(-1),
    " ": () => (playing ? pause() : play(0)) };
  const action = actions[e.key];
  if (action) { e.preventDefault(); action(); }
});
for (const [id, action] of [["backwards", () => play(-1)], ["back", () => step(-1)],
    ["pause", () => (playing ? pause() : play(0))], ["step", () => step(1)], ["forwards", () => play(1)]]) {
  document.getElementById(id).addEventListener("click", action);
}
function fit() {
  const stage = document.getElementById("stage");
  const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / canvas.width,
                                                stage.clientHeight / (canvas.width * 3 / 4))));
  canvas.style.width = canvas.width * scale + "px";
  canvas.style.height = canvas.width * 3 / 4 * scale + "px";
}
window.addEventListener("resize", fit);
// For automation: the frame shown, and a frame shown on request.
window.player = { frames: frames.length, current: () => current, ready: false,
  show: (n) => { pause(); show(n); } };
Promise.all(frames.map((data, i) => {
  const image = new Image();
  image.src = "data:image/png;base64," + data;
  return image.decode().then(() => { pictures[i] = image; });
})).then(() => { fit(); show(0); play(0); window.player.ready = true; });
fit();
</script>
</body>
</html>
)page";

// The search goes on behind the inserted text, so a replacement that contains the placeholder
// itself cannot loop forever. The placeholder must not be empty, since an empty one is found again
// at every position.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// Expects pngs as base64 text, whose alphabet has no quote or backslash and so needs no escaping
// in a JavaScript string.
std::string html_player_page(const std::string& title, const std::vector<std::string>& pngs,
                             double fps, int width, int height) {
  // Placeholders are filled in while the head stands alone: the base64 text added later may by
  // chance contain the letters FPS. The search is case-sensitive, which leaves the lower-case
  // width and height of the tags and styles as they are.
  std::string head = page_head;
  std::array<char, 32> rate{};
  std::snprintf(rate.data(), rate.size(), "%.6f", fps);
  replace_all(head, "TITLE", escaped(title));
  replace_all(head, "WIDTH", std::to_string(width));
  replace_all(head, "HEIGHT", std::to_string(height));
  replace_all(head, "FPS", rate.data());
  std::string page = head;
  // The comma after the last frame is harmless, as a JavaScript array literal ignores one trailing
  // comma and frames.length stays right.
  for (const std::string& png : pngs) page += "\"" + png + "\",\n";
  return page + page_tail;
}

// Fills done as it goes; its frame count is set only once there is at least one picture to export.
int export_html_player(const ExportOptions& options, double fps, HtmlExport& done) {
  VideoSummary summary;
  std::vector<std::string> pngs;
  std::string error, encode_error;
  // The callback needs summary.palette, so the reader has to fill in the palette before it hands
  // over the first frame. Returning false stops the reading.
  const bool ok = read_video_pictures(
      options.video, summary,
      [&](int number, const video::Screen& screen) {
        // The picture --frame N writes, byte for byte.
        const auto image = scaled_picture(screen, summary.palette, 1);
        std::vector<std::uint8_t> bytes;
        if (!platform::encode_png(image, bytes, encode_error)) return false;
        pngs.push_back(base64(bytes));
        tell_frame(options, number, "added to " + options.output);
        done.width = image.width;
        done.height = image.height;
        return true;
      },
      error);
  // Tested before ok, because a failed encoding also ends the reading and must be told as a fault
  // of the output, not of the video.
  if (!encode_error.empty()) return fail(options.output + ": " + encode_error);
  // Damage is fatal here only if no frame came before it; otherwise the export goes on with what
  // was read.
  if (!ok && (!summary.damaged_at || pngs.empty())) return fail(options.video + ": " + error);
  if (pngs.empty()) return fail(options.video + ": no frames to export");
  done.frames = static_cast<int>(pngs.size());
  const std::string page = html_player_page(
      std::filesystem::path(options.video).filename().string(), pngs, fps, done.width, done.height);
  std::string write_error;
  if (!platform::write_file_atomically(
          options.output, {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()},
          write_error)) {
    return fail(write_error);
  }
  // The page is already written at this point, but the caller still gets a failure, and the
  // message tells how many frames were kept.
  if (!ok) {
    return fail(options.video + ": " + error + "; " + std::to_string(done.frames) +
                (done.frames == 1 ? " frame" : " frames") + " exported to " + options.output);
  }
  return exit_success;
}

}  // namespace korvand::cli
