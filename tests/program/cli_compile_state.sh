#!/usr/bin/env bash
# The compile state of the command line beside each video, and videos that end inside a frame:
# what compile, info and export make of them, each a case of arrangement, command and outcome.
# Then Ctrl-C in a display.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"
# shellcheck source=fault_table.bash
source "$(dirname "$0")/fault_table.bash"

# few_frames NAME FRAMES [FROM]: the example FROM (default BOUNCE) cut to FRAMES frames as
# NAME.WNM; its video keeps the example's name.
few_frames() {
  sed "s/^frames: .*/frames: $2/" "$source_dir/data/examples/${3:-BOUNCE}.WNM.txt" >"$1.WNM.txt"
  "$korvand" doc import "$1.WNM.txt" >/dev/null || fail "import $1"
}

base=$work/base
mkdir "$base"
cd "$base" || exit 1
for name in BALL TILES TOP; do import_example "$name.WBJ.txt"; done
few_frames BOUNCE 4
few_frames HALF 2
few_frames THREE 3
few_frames SPIN 2 SPIN
rm -f ./*.txt
"$korvand" compile BOUNCE.WNM >/dev/null || fail "compile BOUNCE"
mv BOUNCE.VDO FULL.VDO
# Two frames of BOUNCE and their state, as a compile stopped there leaves them.
"$korvand" compile HALF.WNM >/dev/null || fail "compile HALF"
mv BOUNCE.VDO HALF.VDO
mv BOUNCE.VAR HALF.VAR
"$korvand" compile THREE.WNM >/dev/null || fail "compile THREE"
mv BOUNCE.VDO THREE.VDO
rm BOUNCE.VAR
cd "$work" || exit 1

# half [BYTES]: the two frames and their state in place, and BYTES of the third frame after them.
half() {
  cp HALF.VAR BOUNCE.VAR
  head -c "$(($(stat -c %s HALF.VDO) + ${1:-0}))" FULL.VDO >BOUNCE.VDO
}
same() { cmp -s BOUNCE.VDO FULL.VDO; }
frames_in() { "$korvand" info "$1" 2>/dev/null | sed -n 's/^frames: \([0-9]*\).*/\1/p'; }

run_table <<'TABLE'
# name                            | arrange                                   | command                                   | status | message | then
# The state of each video is its own: another compile in the same place leaves it alone.
SPIN between, then BOUNCE goes on | half; korvand compile SPIN.WNM >/dev/null | korvand compile BOUNCE.WNM --continue     | 0 | ^BOUNCE.VDO: 2 frames written | same && [ -s SPIN.VAR ] && [ ! -e korvand.var ]
help says where the state is      |                                           | korvand compile --help                    | 0 | NAME.VAR beside NAME.VDO |
# --continue trusts the state only where it describes the video.
no state                          | half; rm BOUNCE.VAR                       | korvand compile BOUNCE.WNM --continue     | 1 | ^korvand: error: BOUNCE.VAR is missing: BOUNCE.VDO cannot be continued; --restart | cmp -s BOUNCE.VDO HALF.VDO
another video's state             | half; korvand compile SPIN.WNM >/dev/null; cp SPIN.VAR BOUNCE.VAR | korvand compile BOUNCE.WNM --continue | 1 | BOUNCE.VAR belongs to the video SPIN | cmp -s BOUNCE.VDO HALF.VDO
a state ahead of the video        | half; head -c 13000 HALF.VDO >BOUNCE.VDO  | korvand compile BOUNCE.WNM --continue     | 1 | BOUNCE.VAR describes 2 frames of [0-9]+ bytes, but the video holds 1 frame | [ "$(frames_in BOUNCE.VDO)" = 1 ]
one frame past the state          | half; cp THREE.VDO BOUNCE.VDO             | korvand compile BOUNCE.WNM --continue     | 0 | ^BOUNCE.VDO: warning: frame 2 was written after the last compile state; cut back to 2 frames$ | same
frames past the state kept        | half; cp FULL.VDO BOUNCE.VDO              | korvand compile BOUNCE.WNM --continue     | 1 | BOUNCE.VDO holds 2 frames more than BOUNCE.VAR describes | same
not a state                       | half; echo x >BOUNCE.VAR                  | korvand compile BOUNCE.WNM --continue     | 1 | BOUNCE.VAR is not a compile state |
# A video that ends inside a frame: cut back to its whole frames where an answer allows it.
cut off, no answer                | half 5000                                 | korvand compile BOUNCE.WNM                | 1 | ^korvand: error: BOUNCE.VDO: damaged from byte [0-9]+ \(after 2 frames\): --continue or --append cut it back | [ "$(stat -c %s BOUNCE.VDO)" -gt "$(stat -c %s HALF.VDO)" ]
cut off, --continue               | half 5000                                 | korvand compile BOUNCE.WNM --continue     | 0 | damaged from byte [0-9]+ \(after 2 frames\): cut back to 2 frames | same
cut in a record header, --continue | half 7                                   | korvand compile BOUNCE.WNM --continue     | 0 | cut back to 2 frames | same
cut off, --append                 | half 5000                                 | korvand compile BOUNCE.WNM --append       | 0 | cut back to 2 frames | [ "$(frames_in BOUNCE.VDO)" = 6 ]
cut off, --restart                | half 5000                                 | korvand compile BOUNCE.WNM --restart      | 0 | | same
header cut off, --continue        | head -c 300 FULL.VDO >BOUNCE.VDO          | korvand compile BOUNCE.WNM --continue     | 0 | cut back to 0 frames | same
# --restart replaces whatever is there; an empty video is no video.
--restart over an empty file      | : >BOUNCE.VDO                             | korvand compile BOUNCE.WNM --restart      | 0 | | same
--restart over another file       | echo text >BOUNCE.VDO                     | korvand compile BOUNCE.WNM --restart      | 0 | | same
--continue on an empty file       | : >BOUNCE.VDO                             | korvand compile BOUNCE.WNM --continue     | 0 | | same
no answer, not a video            | echo text >BOUNCE.VDO                     | korvand compile BOUNCE.WNM                | 1 | ^korvand: error: BOUNCE.VDO: not a video file; --restart replaces it$ | [ "$(cat BOUNCE.VDO)" = text ]
# info and export: the frames before the damage, where it starts, and status 1.
info, cut off                     | half 5000                                 | korvand info BOUNCE.VDO                   | 1 | damaged from byte [0-9]+: record 3 is cut off or broken, the 2 frames before it are whole | grep -q "^frames: 2 " <<<"$got"
info, header cut off              | head -c 300 FULL.VDO >BOUNCE.VDO          | korvand info BOUNCE.VDO                   | 1 | header and palette are cut off after 300 of 784 bytes |
GIF export, cut off               | half 5000                                 | korvand export BOUNCE.VDO -o b.gif        | 1 | record 3 is cut off or broken.*; 2 frames exported to b.gif$ | [ -s b.gif ]
PNG frames, cut off               | half 5000                                 | korvand export BOUNCE.VDO --frames f      | 1 | 2 frames exported to f$ | [ -e f/frame0001.png ] && [ ! -e f/frame0002.png ]
PNG export, cut off               | half 5000                                 | korvand export BOUNCE.VDO -o b.png        | 1 | record 3 is cut off; 1 frame exported to b.png$ | [ -s b.png ]
TABLE

# Ctrl-C in a display: the part and line it was in, and status 130.
printf 'korvand object document\npart: BODY\n| A = 0\n| FOR I = 1 TO 100000000\n|  A = A + 1\n| SPHERE A, B AT 0, 0, 0 SIZE 1\naction:\n| COMPILE\ncamera:\n| POSITION 0, 5, -17\n' \
  >LOOP.WBJ.txt
"$korvand" doc import LOOP.WBJ.txt >/dev/null || fail "import LOOP"
"$korvand" display LOOP.WBJ -o loop.png 2>display.err &
pid=$!
for _ in $(seq 400); do
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> 1) & 1)) && break  # SIGINT (2) is caught
  sleep 0.005
done
sleep 0.2
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" = 130 ] || fail "display, Ctrl-C: status $status"
grep -qE '^LOOP.WBJ: error: part BODY, line [23], column [0-9]+: interrupted$' display.err ||
  fail "display, Ctrl-C: [$(cat display.err)]"

finish
