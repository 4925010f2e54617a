#!/usr/bin/env bash
# check, display, compile and frames as a shell sees them, on the example documents.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

frames_of() {
  "$korvand" info "$1" 2>/dev/null | sed -n 's/^frames: \([0-9]*\).*/\1/p'
}

for command in check display compile frames; do
  expect "help $command" 0 "Usage" -- "$korvand" $command --help
done

# The examples are kept as text: NAME.WBJ.txt imports to NAME.WBJ beside it.
for text in "$source_dir"/data/examples/*.txt; do
  cp "$text" .
  expect "doc import $(basename "$text")" 0 "" -- "$korvand" doc import "$(basename "$text")"
done
examples=(*.WBJ *.WNM)
[ -f GLOBE.WBJ ] && [ -f ORBIT.WNM ] || fail "the examples were not imported: ${examples[*]}"

# check: the examples are clean; a text document with faults gets one line for each, in order.
expect "check examples" 0 "" -- "$korvand" check "${examples[@]}"
cat >BAD.txt <<'TEXT'
korvand object document
part: BALL
| SPHERE A, B AT 0, 0, 0 SIZE 3
| COLOR 152 +
| FOO BAR
action:
| COMPILE
| ROTATE Q
camera:
| POSITION 0, 0, -10
TEXT
# The text form by its own lines and columns, the document file by section and line in words
# (where tools take nothing for a file name).
want='BAD.txt:4:13: error: expected a value after the operator (part BALL)
BAD.txt:5:3: error: unknown statement FOO; did you mean FOR? (part BALL)
BAD.txt:8:10: error: expected the axis X, Y or Z (action)'
got=$("$korvand" check BAD.txt 2>&1)
status=$?
[ "$status" = 1 ] || fail "check faults: status $status"
[ "$got" = "$want" ] || fail "check faults: got [$got]"
"$korvand" doc import BAD.txt -o BAD.WBJ || fail "import BAD.txt"
want='BAD.WBJ: error: part BALL, line 2, column 11: expected a value after the operator
BAD.WBJ: error: part BALL, line 3, column 1: unknown statement FOO; did you mean FOR?
BAD.WBJ: error: action details, line 2, column 8: expected the axis X, Y or Z'
got=$("$korvand" check BAD.WBJ 2>&1)
[ "$got" = "$want" ] || fail "check faults in the file: got [$got]"
printf 'korvand object document\nbogus: 1\n' >BROKEN.txt
expect "check broken text" 1 "^BROKEN.txt:2:1: error: " -- "$korvand" check BROKEN.txt
expect "check missing" 1 "NONE.WBJ" -- "$korvand" check NONE.WBJ

# display: a 320 x 200 PNG; the document changes only with --store.
before=$(md5sum <GLOBE.WBJ)
expect "display" 0 "" -- "$korvand" display GLOBE.WBJ -o globe.png
python3 - globe.png <<'PY' || fail "display: not a 320 x 200 PNG"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
assert struct.unpack(">II", data[16:24]) == (320, 200)
PY
[ "$(md5sum <GLOBE.WBJ)" = "$before" ] || fail "display without --store changed the document"
expect "display --store" 0 "" -- "$korvand" display MOON.WBJ --store
[ -f MOON.png ] || fail "display writes OBJECT.png by default"
"$korvand" doc export MOON.WBJ | grep -q "^image:" || fail "display --store keeps no image"
expect "display faulty" 1 "^BAD.WBJ: error: part BALL, line 2, column 11: expected a value" -- "$korvand" display BAD.WBJ
# The text form draws the same picture; it cannot keep one.
expect "display text form" 0 "" -- "$korvand" display GLOBE.WBJ.txt -o globe_text.png
cmp -s globe.png globe_text.png || fail "the text form of GLOBE draws another picture"
expect "display --store text form" 1 "text form" -- "$korvand" display GLOBE.WBJ.txt --store
expect "display an animation" 1 "not an object document" -- "$korvand" display ORBIT.WNM.txt

# compile: as many frames as the animation has; an existing video needs one of three answers.
want_frames=$("$korvand" doc export ORBIT.WNM | sed -n 's/^frames: //p')
expect "compile" 0 "" -- "$korvand" compile ORBIT.WNM
[ "$(frames_of ORBIT.VDO)" = "$want_frames" ] || fail "compile: $(frames_of ORBIT.VDO) frames"
cp ORBIT.VDO FULL.VDO
expect "compile existing" 1 "--restart.*--continue.*--append" -- "$korvand" compile ORBIT.WNM
cmp -s ORBIT.VDO FULL.VDO || fail "a refused compile changed the video"
expect "compile two answers" 2 "" -- "$korvand" compile ORBIT.WNM --restart --append
expect "compile -o" 0 "" -- "$korvand" compile ORBIT.WNM -o FILM.VDO
cmp -s FILM.VDO FULL.VDO || fail "compile -o differs"
# One frame after another or on several threads, the same video and compile state.
cp FILM.VAR FULL.var
for jobs in 1 3; do
  expect "compile -j $jobs" 0 "" -- "$korvand" compile ORBIT.WNM -o FILM.VDO --restart -j "$jobs"
  cmp -s FILM.VDO FULL.VDO || fail "compile -j $jobs writes another video"
  cmp -s FILM.VAR FULL.var || fail "compile -j $jobs leaves another compile state"
done
expect "compile -j negative" 2 "" -- "$korvand" compile ORBIT.WNM -o FILM.VDO --restart -j -2
expect "compile -o not a video" 2 "NAME.VDO" -- "$korvand" compile ORBIT.WNM -o film.mp4
expect "compile missing" 1 "NONE.WNM" -- "$korvand" compile NONE.WNM

# Ctrl-C: the frames written decode, and --continue finishes to the same bytes.
rm -f ORBIT.VDO ORBIT.VAR
"$korvand" compile ORBIT.WNM >/dev/null 2>&1 &
pid=$!
# Ctrl-C once frames are being written; a loaded machine may take long to get there.
for _ in $(seq 1200); do
  [ "$(stat -c %s ORBIT.VDO 2>/dev/null || echo 0)" -gt 1000 ] && break
  sleep 0.05
done
kill -INT "$pid"
wait "$pid"
status=$?
kept=$(frames_of ORBIT.VDO)
if [ "$status" = 130 ]; then
  # A Ctrl-C during the last frame lets that frame be finished too: all of them are kept.
  [ -n "$kept" ] && [ "$kept" -le "$want_frames" ] || fail "interrupted compile kept [$kept] frames"
  expect "continue" 0 "" -- "$korvand" compile ORBIT.WNM --continue
else
  echo "note: the compile ended before Ctrl-C reached it (status $status)"
fi
cmp -s ORBIT.VDO FULL.VDO || fail "interrupted and continued compile differs"

# frames: the details draw, save a key frame and a delta frame, and leave their picture.
cat >SHOW.WVF.txt <<'TEXT'
korvand frame document
details:
| SCREEN 40
| FOR A = 0 TO 99
|  PIXEL A, A = 15
| SAVE "STRIPE" DELTA
| MOVE 10, 0
| SAVE "STRIPE" DELTA
TEXT
"$korvand" doc import SHOW.WVF.txt >/dev/null 2>&1 || fail "import SHOW.WVF.txt"
expect "frames" 0 "" -- "$korvand" frames SHOW.WVF -o show.png
[ "$(frames_of STRIPE.VDO)" = 2 ] || fail "frames: STRIPE.VDO has $(frames_of STRIPE.VDO) frames"
"$korvand" info STRIPE.VDO | grep -qF "(1 key, 1 delta)" || fail "frames: no delta frame: $("$korvand" info STRIPE.VDO)"
[ -s show.png ] || fail "frames -o wrote no picture"
printf 'korvand frame document\ndetails:\n| SCREEN 1\n| MOUSE X, Y COLOR C\n' >PAINT.WVF.txt
expect "frames refuses MOUSE" 1 "PAINT.WVF.txt:4:3: error: MOUSE" -- "$korvand" frames PAINT.WVF.txt
printf 'korvand frame document\ndetails:\n| MOVE 0, 200\n' >FAR.WVF.txt
expect "frames stops" 1 "Move displacement too large" -- "$korvand" frames FAR.WVF.txt -o far.png
[ -e far.png ] && fail "a stopped frames run wrote its picture"

# A video named in code page 437 is told in UTF-8 on every line the compile writes.
printf 'korvand animation document\nvideo: W\xc3\xa9\nframes: 1\nobject: GLOBE\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >WE.WNM.txt
expect "summary in UTF-8" 0 "^Wé.VDO: 1 frame written" -- "$korvand" compile WE.WNM.txt
expect "plan in UTF-8" 0 "into Wé.VDO" -- "$korvand" compile WE.WNM.txt -v --restart
expect "refusal in UTF-8" 1 "Wé.VDO already holds 1 frame: give" -- "$korvand" compile WE.WNM.txt

finish
