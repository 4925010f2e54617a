#!/usr/bin/env bash
# The program in a real window on a virtual X display: keys typed into the window move the main
# menu exactly as the same keys do in a headless run, the window shows the same picture (scaled,
# the clock aside), and Esc then "y" end the program with status 0.
# Usage: real_window.sh KORVAND SOURCE_DIR
set -u
korvand=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=xvfb.bash
source "$here/xvfb.bash"

"$korvand" init "$work/ws" >/dev/null || fail "korvand init"
cd "$work/ws" || fail "no workspace"

# The headless run of the same keys, for the picture the window must show.
printf 'snap start\nkey Down\nkey Down\nsnap menu\n' >"$work/keys"
"$korvand" --keys "$work/keys" --snapshot "$work/snaps" >/dev/null 2>&1 ||
  fail "headless run failed"
[ -s "$work/snaps/start.png" ] && [ -s "$work/snaps/menu.png" ] || fail "no headless snapshot"

# In a sanitizer build the leak check would report what the display libraries keep at exit
# (D-Bus, Mesa); the headless runs of the same program check our own memory.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
  "$korvand" >"$work/korvand.out" 2>&1 &
korvand_pid=$!
window=$(timeout 60 xdotool search --sync --name '^KORVAND 3D$' | head -n1)
[ -n "$window" ] || fail "no window titled KORVAND 3D appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

# Under load the window may take long to show its first picture or the keys' effect; each wait
# polls until the window shows the expected picture, with a generous deadline instead of a delay.
clock="400,8,639,15"  # row 2, columns 51 to 80: the clock differs between the runs
shows() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xwd -silent -id "$window" >"$work/window.xwd" || fail "no screenshot of the window"
    python3 "$here/compare_window.py" "$work/window.xwd" "$1" --exclude "$clock" \
      2>"$work/compare.log" && return 0
    sleep 0.2
  done
  return 1
}
# Keys typed before the window is ready could be lost; so the first picture comes first.
shows "$work/snaps/start.png" ||
  fail "the window never showed the main menu: $(cat "$work/compare.log")"
xdotool key --delay 100 Down Down
shows "$work/snaps/menu.png" ||
  fail "the window differs from the headless snapshot: $(cat "$work/compare.log")"

xdotool key Escape
sleep 0.5
xdotool key y
for _ in $(seq 300); do
  kill -0 "$korvand_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$korvand_pid" 2>/dev/null && fail "the program did not end after Esc and y"
wait "$korvand_pid"
status=$?
korvand_pid=
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/korvand.out")"
echo "real window: keys, picture and exit as in the headless run"
