#!/usr/bin/env bash
# The everyday options: a range of frames that are the whole compile's frames, globals given
# before the first frame, one frame of a video as a picture, quiet and verbose runs, help for a
# command, and "-" for standard input and output.
set -u
korvand=$1
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

# same_frames A B N...: frame N of video A is frame (N - first N) of video B, as PNG bytes.
same_frames() {
  local a=$1 b=$2 first=$3 n
  shift 2
  for n in "$@"; do
    "$korvand" export "$a" --frame "$n" -o a.png || return 1
    "$korvand" export "$b" --frame $((n - first)) -o b.png || return 1
    cmp -s a.png b.png || return 1
  done
}

import() {  # NAME.txt: imported, or a failure
  "$korvand" doc import "$1" >/dev/null || fail "import $1"
}

# DOT draws nothing random; SPOTS draws a random number in its part, so that a frame's state
# depends on the frames before it being drawn, not only on their action details.
printf 'korvand object document\npart: DOT\n| COLOR 152\n| SPHERE U, V AT 0, 0, 0 SIZE 0.5\naction:\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >DOT.WBJ.txt
printf 'korvand object document\npart: SPOTS\n| COLOR 152\n| X = RND\n| SPHERE U, V AT X, 0, 0 SIZE 0.5\naction:\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >SPOTS.WBJ.txt
# SHIFTED places itself by the global SH, 0 unless given.
printf 'korvand object document\npart: DOT\n| COLOR 152\n| SPHERE U, V AT 0, 0, 0 SIZE 0.5\naction:\n| SET SH = 0\n| SHIFT X, SH\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >SHIFTED.WBJ.txt
for text in DOT.WBJ.txt SPOTS.WBJ.txt SHIFTED.WBJ.txt; do import "$text"; done
# POS moves the dot one step a frame; RANDOM shifts SPOTS by a random amount each frame.
animation() {  # FILE OBJECT ACTION-LINES...
  local file=$1 object=$2
  shift 2
  {
    printf 'korvand animation document\nvideo: %s\nstart time: 0\ntime increment: 0.5\nframes: 8\n' "${file%%.*}"
    printf 'object: %s\n' "$object"
    printf '| %s\n' "$@"
    printf 'camera:\n| POSITION 0, 0, -10\n'
  } >"$file"
}
animation STEP.WNM.txt DOT "SET POS = -3" "SHIFT X, POS" "POS = POS + 1" COMPILE
animation RANDOM.WNM.txt SPOTS "SHIFT X, RND * 3 - 1" "SHIFT Y, TIME * 0.2" COMPILE

# STEP's frames before the range need not be drawn to know the state they leave; RANDOM's must.
declare -A before=([STEP]="first run without drawing, for the state they leave"
  [RANDOM]="first drawn and not written: parts or light details change the state .*")
for anim in STEP RANDOM; do
  "$korvand" compile "$anim.WNM.txt" -o FULL.VDO --restart -q || fail "$anim: whole compile"
  for jobs in 1 4; do
    # The range starts from the state a whole compile has at frame 3, drawn in three threads or one.
    expect "$anim --frames 3-5 -j $jobs" 0 "^frames 0 to 2 ${before[$anim]}\$" -- \
      "$korvand" compile "$anim.WNM.txt" -o PART.VDO --frames 3-5 -j "$jobs" --restart -v
    same_frames FULL.VDO PART.VDO 3 3 4 5 || fail "$anim -j $jobs: frames 3 to 5 differ"
  done
  # A compile in two pieces is the whole compile, byte for byte.
  "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --frames 0-2 --restart -q || fail "$anim 0-2"
  "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --frames 3- --append -q || fail "$anim 3-"
  cmp -s FULL.VDO PIECES.VDO || fail "$anim: frames 0-2 and 3- appended are not the whole video"
  # A range from frame 0 leaves the compile state for --continue (which keeps the globals, not
  # the random numbers); a later range leaves none.
  "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --frames 0-2 --restart -q || fail "$anim 0-2"
  "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --continue -q || fail "$anim: --continue"
  [ "$anim" = RANDOM ] || cmp -s FULL.VDO PIECES.VDO ||
    fail "$anim: frames 0-2 and --continue are not the whole video"
  "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --frames 3-5 --restart -q || fail "$anim 3-5"
  expect "$anim: --continue after frames 3-5" 1 "" -- \
    "$korvand" compile "$anim.WNM.txt" -o PIECES.VDO --continue
done
rm -f korvand.var

# A global given from outside: its start, which the details' own SET then leaves alone.
"$korvand" compile STEP.WNM.txt -o FULL.VDO --restart -q || fail "STEP: whole compile"
"$korvand" compile STEP.WNM.txt -o GIVEN.VDO -D POS=5 -D pos=0 -q || fail "-D pos=0"  # the last wins
same_frames FULL.VDO GIVEN.VDO 3 3 || fail "-D POS=0: frame 0 is not the frame at which POS is 0"
"$korvand" display SHIFTED.WBJ -o plain.png -q || fail "display SHIFTED"
"$korvand" display SHIFTED.WBJ -o shifted.png -D SH=2 -q || fail "display -D SH=2"
mkdir two  # the display shows the object's name: the same one
sed 's/^| SET SH = 0$/| SET SH = 2/' SHIFTED.WBJ.txt >two/SHIFTED.WBJ.txt
"$korvand" display two/SHIFTED.WBJ.txt -o set2.png -q || fail "display SET SH = 2"
cmp -s shifted.png set2.png || fail "display -D SH=2 is not SET SH = 2"
cmp -s shifted.png plain.png && fail "display -D SH=2 draws what it draws without"

# A range that stops keeps what it wrote, and says how to go on as a range.
animation STOP.WNM.txt DOT "X = 1 / (COUNT - 4)" COMPILE
check_rows <<'ROWS'
1	STOP.VDO: 2 frames written; after the fix, korvand compile STOP.WNM.txt --frames 4-6 --append goes on	compile STOP.WNM.txt --frames 2-6
1	korvand: error: STOP.VDO already holds 2 frames: give --restart to replace them, or --append to add the frames after them	compile STOP.WNM.txt --frames 5
# What the options refuse.
2	korvand: error: -D POS: -D takes NAME=VALUE, as in -D SPEED=2	compile STEP.WNM.txt -D POS
2	korvand: error: -D 1X=2: a global's name is 1 to 12 letters or digits, the first a letter	compile STEP.WNM.txt -D 1X=2
2	korvand: error: -D THIRTEENCHARS=2: a global's name is 1 to 12 letters or digits, the first a letter	compile STEP.WNM.txt -D THIRTEENCHARS=2
2	korvand: error: -D COLOR=1: COLOR is a letter variable or a word of the detail language, not a global's name	compile STEP.WNM.txt -D COLOR=1
2	korvand: error: -D X=1: X is a letter variable or a word of the detail language, not a global's name	display DOT.WBJ -D X=1
2	korvand: error: -D POS=fast: the value must be a number, as in -D SPEED=2.5	compile STEP.WNM.txt -D POS=fast
2	korvand: error: --frames 8: STEP.WNM.txt has frames 0 to 7	compile STEP.WNM.txt --frames 8
2	korvand: error: --frames 2-9: STEP.WNM.txt has frames 0 to 7	compile STEP.WNM.txt --frames 2-9
2	korvand: error: --frames: A-B, A- or N, frames counted from 0, not 5-3 (see korvand compile --help)	compile STEP.WNM.txt --frames 5-3
2	korvand: error: --continue excludes --frames (see korvand compile --help)	compile STEP.WNM.txt --continue --frames 1
2	korvand: error: --continue excludes --define (see korvand compile --help)	compile STEP.WNM.txt --continue -D POS=1
2	korvand: error: --quiet excludes --verbose (see korvand compile --help)	compile STEP.WNM.txt -q -v
2	korvand: error: --frame 8: FULL.VDO holds frames 0 to 7	export FULL.VDO --frame 8 -o x.png
2	korvand: error: --frame N writes one PNG picture: -o OUT.png, or -o - for standard output	export FULL.VDO --frame 1 -o x.gif
2	korvand: error: --frames excludes --frame (see korvand export --help)	export FULL.VDO --frame 1 --frames dir
2	korvand: error: -o - writes one frame as PNG: give --frame N (0 for the first)	export FULL.VDO -o -
2	korvand: error: doc import - needs -o DOCUMENT: standard input has no name to take	doc import -
2	korvand: error: -o - and --store: the image is kept only beside a picture file	display DOT.WBJ -o - --store
2	korvand: error: bogus: no such command; the commands are init, check, display, compile, frames, info, export, play, doc, config, help	help bogus
2	korvand: error: doc bogus: no such command; the commands are export, import	help doc bogus
2	korvand: error: compile has no command extra; korvand compile --help shows its options	help compile extra
2	korvand: error: compil: no such command; did you mean compile? The commands are init, check, display, compile, frames, info, export, play, doc, config, help	compil STEP.WNM.txt
2	korvand: error: doc exprt: no such command; did you mean doc export? The commands are export, import	doc exprt STEP.WNM.txt
2	korvand: error: --jobs: a whole number of 0 or more, not -1 (see korvand compile --help)	compile STEP.WNM.txt -j -1
2	korvand: error: --jobs: a whole number of 0 or more, not abc (see korvand compile --help)	compile STEP.WNM.txt --jobs abc
2	korvand: error: --frame: a whole number of 0 or more, not -1 (see korvand export --help)	export FULL.VDO --frame -1 -o x.png
2	korvand: error: --scale: a whole number from 1 to 16, not 17 (see korvand export --help)	export FULL.VDO --scale 17 -o x.gif
2	korvand: error: doc needs a command: export, import (see korvand doc --help)	doc
2	korvand: error: --format: text or json, not xml (see korvand check --help)	check --format xml STEP.WNM.txt
ROWS

# Quiet says nothing at all; verbose tells each frame.
got=$("$korvand" compile STEP.WNM.txt -o QUIET.VDO -q 2>&1)
[ -z "$got" ] || fail "compile -q: [$got]"
got=$("$korvand" export QUIET.VDO -o quiet.gif -q 2>&1)
[ -z "$got" ] || fail "export -q: [$got]"
got=$("$korvand" compile STEP.WNM.txt -o LOUD.VDO --frames 6- -j 1 -v 2>&1 >/dev/null)
grep -qx "STEP.WNM.txt: frames 6 to 7 into LOUD.VDO, 1 thread" <<<"$got" || fail "compile -v: [$got]"
grep -qE "^frame 7: [0-9]+ ms$" <<<"$got" || fail "compile -v has no time for frame 7: [$got]"

# -q and -v where a command has something to leave out or to add.
got=$("$korvand" check -q STOP.WNM.txt DOT.WBJ 2>&1)
[ $? = 0 ] && [ -z "$got" ] || fail "check -q of sound documents: [$got]"
printf 'korvand object document\npart: P\n| SPHER A, B AT 0, 0, 0 SIZE 1\n' >BAD.WBJ.txt
got=$("$korvand" check -q BAD.WBJ.txt 2>&1)
[ $? = 1 ] && [ -z "$got" ] || fail "check -q of a faulty document: [$got]"
[ "$("$korvand" info -q QUIET.VDO)" = 8 ] || fail "info -q: $("$korvand" info -q QUIET.VDO)"
got=$("$korvand" info -v QUIET.VDO)
grep -qE "^frame 7: [0-9]+ pixels changed$" <<<"$got" || fail "info -v: [$got]"
got=$("$korvand" doc export -v DOT.WBJ -o dot.txt 2>&1)
[ "$got" = "DOT.WBJ → dot.txt" ] || fail "doc export -v: [$got]"
got=$("$korvand" doc import -q dot.txt -o DOT2.WBJ 2>&1)
[ -z "$got" ] && cmp -s DOT.WBJ DOT2.WBJ || fail "doc import -q: [$got]"

# help COMMAND is COMMAND --help; -V is --version.
[ "$("$korvand" help compile)" = "$("$korvand" compile --help)" ] || fail "help compile"
[ "$("$korvand" help doc export)" = "$("$korvand" doc export --help)" ] || fail "help doc export"
[ "$("$korvand" -V)" = "$("$korvand" --version)" ] || fail "-V"
for option in --frames -D -q -v; do
  "$korvand" compile --help | grep -q -- "$option" || fail "compile --help does not tell $option"
done
"$korvand" export --help | grep -q -- "--frame " || fail "export --help does not tell --frame"

# "-" for standard input: a text named <stdin>, its objects looked for in the current directory.
"$korvand" check - <STEP.WNM.txt || fail "check - of a clean animation"
got=$(sed 's/^| POS = POS + 1$/| POS = POS +/' STEP.WNM.txt | "$korvand" check - 2>&1)
grep -qx "<stdin>:9:13: error: expected a value after the operator (object DOT)" <<<"$got" ||
  fail "check - of a faulty line: [$got]"
got=$(sed 's/^object: DOT$/object: NODOT/' STEP.WNM.txt | "$korvand" check - 2>&1)
grep -qx "<stdin>:6: error: NODOT.WBJ not found beside <stdin>" <<<"$got" || fail "check - without objects: [$got]"
"$korvand" doc import - -o FROMIN.WBJ <DOT.WBJ.txt || fail "doc import -"
cmp -s FROMIN.WBJ DOT.WBJ || fail "doc import - differs from doc import FILE"
import STEP.WNM.txt
for document in DOT.WBJ STEP.WNM; do
  [ "$("$korvand" doc export - <"$document")" = "$("$korvand" doc export "$document" -o -)" ] ||
    fail "doc export - of $document"
done
expect "doc export - of no document" 1 "^<stdin>: error: not a .WBJ, .WNM or .WVF document$" -- \
  "$korvand" doc export - </dev/null
# "-" for standard output: the PNG, the summary then on stderr.
"$korvand" display DOT.WBJ -o - 2>/dev/null >out.png || fail "display -o -"
"$korvand" display DOT.WBJ -o file.png -q || fail "display -o file.png"
cmp -s out.png file.png || fail "display -o - is not the picture file"
"$korvand" export FULL.VDO --frame 2 -o - >out.png || fail "export --frame 2 -o -"
"$korvand" export FULL.VDO --frame 2 -o file.png || fail "export --frame 2 -o file.png"
cmp -s out.png file.png || fail "export -o - is not the picture file"
finish
