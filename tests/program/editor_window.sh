#!/usr/bin/env bash
# Closing the real window with unsaved work in the object editor: the close asks the editor's
# exit question, as Esc does, the window showing what a headless run of Esc shows; answering
# yes to it and to the save question writes the document.
# Usage: editor_window.sh KORVAND SOURCE_DIR
set -u
korvand=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=xvfb.bash
source "$here/xvfb.bash"

"$korvand" init "$work/ws" >/dev/null || fail "korvand init"
cd "$work/ws" || fail "no workspace"

# The headless run: a new object, one action line, then Esc where the window will be closed.
cat >"$work/keys" <<'KEYS'
snap start
type 1
snap name
type NEWONE
key Enter
snap editor
key Down
snap down
key Enter
snap section
type COMPILE
key Esc
snap typed
key Esc
snap exit
key y
snap save
KEYS
"$korvand" --keys "$work/keys" --snapshot "$work/snaps" >/dev/null 2>&1 ||
  fail "headless run failed"
grep -qF "Exit object editor ? (Y/N)" "$work/snaps/exit.txt" || fail "headless: no exit question"
grep -qF "Save NEWONE ? (Y/N)" "$work/snaps/save.txt" || fail "headless: no save question"
rm -f NEWONE.WBJ  # the headless run wrote nothing, but the window's file must be its own

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_VIDEODRIVER=x11 \
  "$korvand" >"$work/korvand.out" 2>&1 &
korvand_pid=$!
window=$(timeout 60 xdotool search --sync --name '^KORVAND 3D$' | head -n1)
[ -n "$window" ] || fail "no window titled KORVAND 3D appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

clock="400,8,639,15"
shows() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xwd -silent -id "$window" >"$work/window.xwd" || fail "no screenshot of the window"
    python3 "$here/compare_window.py" "$work/window.xwd" "$work/snaps/$1.png" --exclude "$clock" \
      2>"$work/compare.log" && return 0
    sleep 0.2
  done
  fail "the window never showed the headless $1 snapshot: $(cat "$work/compare.log")"
}

# Each step waits for the picture the last keys lead to before the next keys are typed.
shows start
xdotool type 1
shows name
xdotool type --delay 50 NEWONE
xdotool key Return
shows editor
xdotool key Down
shows down
xdotool key Return
shows section
xdotool type --delay 50 COMPILE
xdotool key Escape
shows typed

python3 "$here/close_window.py" "$window" || fail "cannot send the close"
shows exit
xdotool key y
shows save
xdotool key y
for _ in $(seq 300); do
  [ -s NEWONE.WBJ ] && break
  sleep 0.1
done
[ -s NEWONE.WBJ ] || fail "answering yes wrote no NEWONE.WBJ"
kill -0 "$korvand_pid" 2>/dev/null || fail "the program ended: $(cat "$work/korvand.out")"
"$korvand" doc export NEWONE.WBJ >"$work/NEWONE.txt" 2>&1 || fail "NEWONE.WBJ does not decode"
grep -x -A1 "action:" "$work/NEWONE.txt" | grep -qx "| COMPILE" ||
  fail "the typed line was not saved: $(cat "$work/NEWONE.txt")"
echo "editor window: the close asks, and yes saves the document"
