#!/usr/bin/env bash
# display --watch and compile --watch: each save of the document, or of an object file the
# animation names, renders again, by a write in place or by a rename as editors save; a faulty
# save shows its faults and the watch goes on; Ctrl-C ends it with status 130.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

"$korvand" init ws >/dev/null || fail "init"
cd ws || exit 1
for name in GLOBE.WBJ MOON.WBJ FLOOR.WBJ; do import_example "$name.txt"; done
sed 's/^frames: 40/frames: 2/' "$source_dir/data/examples/ORBIT.WNM.txt" >ORBIT.WNM.txt

watcher=
# until WHAT CONDITION: waits up to 20 s for the shell condition.
until_true() {
  local what=$1 condition=$2 tries=0
  while ! eval "$condition"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      fail "$what: not within 20 s; stdout [$(cat out)] stderr [$(cat err)]"
      return 1
    fi
    sleep 0.1
  done
}
lines() { grep -c -- "$2" "$1" 2>/dev/null || true; }
# Ctrl-C, then the status, which must be 130; a watch that does not end is killed.
stop_watch() {
  kill -INT "$watcher"
  local tries=0
  while kill -0 "$watcher" 2>/dev/null && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if kill -0 "$watcher" 2>/dev/null; then
    kill -KILL "$watcher"
    fail "$1: Ctrl-C did not end the watch"
  fi
  wait "$watcher"
  local status=$?
  [ "$status" = 130 ] || fail "$1: status $status after Ctrl-C, wanted 130"
}
# A save as an editor makes it: the new text into a file beside, renamed over the old.
save_by_rename() { sed "$2" "$1" >".$1.new" && mv ".$1.new" "$1"; }
trap '[ -n "$watcher" ] && kill -KILL "$watcher" 2>/dev/null; cd /; rm -rf "$work"' EXIT

# The display of a text form.
"$korvand" display GLOBE.WBJ.txt --watch -o globe.png >out 2>err &
watcher=$!
until_true "first picture" '[ "$(lines out "globe.png: drawn")" = 1 ]'
grep -qxF "korvand: watching GLOBE.WBJ.txt; Ctrl-C stops" err || fail "no watching line: $(cat err)"
first=$(md5sum <globe.png)

save_by_rename GLOBE.WBJ.txt 's/COLOR 152/COLOR 40/'
until_true "picture after a rename" '[ "$(lines out "globe.png: drawn")" = 2 ]'
grep -qxF "korvand: GLOBE.WBJ.txt changed" err || fail "no changed line: $(cat err)"
[ "$(md5sum <globe.png)" != "$first" ] || fail "the picture did not change with the colour"
second=$(md5sum <globe.png)

save_by_rename GLOBE.WBJ.txt 's/COLOR 40/COLR 40/'
until_true "faults of a faulty save" '[ "$(lines err "unknown statement COLR")" = 1 ]'
grep -q "^GLOBE.WBJ.txt:[0-9]*:[0-9]*: error: unknown statement COLR" err || fail "fault line: $(cat err)"

sed 's/COLR 40/COLOR 41/' GLOBE.WBJ.txt >fixed.txt
cat fixed.txt >GLOBE.WBJ.txt  # written in place this time, the same file
until_true "picture after the fix" '[ "$(lines out "globe.png: drawn")" = 3 ]'
[ "$(md5sum <globe.png)" != "$second" ] || fail "the picture did not change after the fix"
stop_watch "display"

# The compile sees its object files too.
"$korvand" compile ORBIT.WNM.txt --watch >out 2>err &
watcher=$!
until_true "first compile" '[ "$(lines out "ORBIT.VDO: 2 frames written")" = 1 ]'
grep -qxF "korvand: watching ORBIT.WNM.txt and 6 other files; Ctrl-C stops" err ||
  fail "no watching line: $(cat err)"
grep -qxF "GLOBE.WBJ.txt: note: used for GLOBE.WBJ, saved after it" err ||
  fail "no note of the text form used: $(cat err)"
"$korvand" doc export MOON.WBJ | sed 's/COLOR [0-9]*/COLOR 99/' >moon.txt
"$korvand" doc import moon.txt -o MOON.WBJ >/dev/null || fail "import moon.txt"
until_true "compile after an object's save" '[ "$(lines out "ORBIT.VDO: 2 frames written")" = 2 ]'
grep -qxF "korvand: MOON.WBJ changed" err || fail "no changed line: $(cat err)"
grep -q "already holds" err && fail "the second compile did not replace the video: $(cat err)"
stop_watch "compile"
watcher=

# An existing video is not replaced without --restart, as a plain compile does not replace it:
# the watch ends at once.
before=$(md5sum <ORBIT.VDO)
expect "watch over a video" 1 "ORBIT.VDO already holds 2 frames: give --restart" -- \
  timeout 20 "$korvand" compile ORBIT.WNM.txt --watch
[ "$(md5sum <ORBIT.VDO)" = "$before" ] || fail "watch over a video: the video changed"

# A save made while the watch compiles starts the next compile as soon as this one ends.
sed -i 's/^frames: 2$/frames: 60/' ORBIT.WNM.txt
"$korvand" compile ORBIT.WNM.txt --watch --restart -j 1 >out 2>err &
watcher=$!
until_true "a compile under way" '[ -s ORBIT.VDO ] && [ "$(stat -c %s ORBIT.VDO)" -gt 50000 ]'
grep -q "frames written" out && echo "note: the first compile ended before the save"
save_by_rename ORBIT.WNM.txt 's/^frames: 60$/frames: 3/'
until_true "compile after a save during the compile" '[ "$(lines out "ORBIT.VDO: 3 frames written")" = 1 ]'
stop_watch "save during a compile"
watcher=

# A wrong command line is not waited on.
expect "wrong output" 2 "give a name ending in .png" -- timeout 20 "$korvand" display GLOBE.WBJ.txt --watch -o globe.txt
finish
