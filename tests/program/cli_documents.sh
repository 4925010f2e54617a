#!/usr/bin/env bash
# What the command line reads of documents: an animation's objects by what the compile reads of
# them (their parts) and from their text forms, the names a document gives its files, the fields
# of the text form, standard input, and the faults in the form editors read.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

# An object file with its parts alone: no action, camera or light lines, no chart, no image.
strip_to_parts() {
  "$korvand" doc export "$1" | awk '
    /^(action|camera|light|chart|image):/ { skip = 1; next }
    /^[a-z]/ { skip = 0 }
    /^[|=]/ && skip { next }
    { print }' >stripped.txt && "$korvand" doc import stripped.txt -o "$1" >/dev/null 2>&1
}

# Every gallery animation compiles to the same bytes from objects stripped to their parts: the
# check and the compile read nothing else of an object.
mkdir full parts
for text in "$source_dir"/data/examples/*.WBJ.txt; do
  object=$(basename "$text" .txt)
  cp "$text" full/
  (cd full && "$korvand" doc import "$object.txt" >/dev/null && rm "$object.txt") ||
    fail "import $object"
  cp "full/$object" parts/
  (cd parts && strip_to_parts "$object" && rm stripped.txt) || fail "strip $object"
  "$korvand" check "parts/$object" >/dev/null 2>&1 && fail "$object without camera passes its own check"
done
for text in "$source_dir"/data/examples/*.WNM.txt; do
  animation=$(basename "$text")
  video=$(sed -n 's/^video: //p' "$text").VDO
  cp "$text" full/ && cp "$text" parts/
  for dir in full parts; do
    (cd "$dir" && "$korvand" check "$animation" && "$korvand" compile "$animation" --frames 0-11 -q) \
      >"$dir.out" 2>&1 || fail "$dir $animation: $(cat "$dir.out")"
  done
  cmp -s "full/$video" "parts/$video" || fail "$animation: the stripped objects give other bytes"
done

# Objects from their text forms: without a .WBJ, and when the text was saved after it. The
# compile says which file it took, and a fault points into that text.
mkdir texts && cd texts || exit 1
cp "$source_dir"/data/examples/{ORBIT.WNM,FLOOR.WBJ,GLOBE.WBJ,MOON.WBJ}.txt .
sed -i 's/^frames: 40/frames: 3/' ORBIT.WNM.txt
expect "text objects" 0 "^MOON.WBJ.txt: note: used for MOON.WBJ, which is not there$" -- \
  "$korvand" compile ORBIT.WNM.txt
cmp -s ORBIT.VDO <(head -c "$(stat -c %s ORBIT.VDO)" ../full/ORBIT.VDO) ||
  fail "objects from text forms: other bytes than from their files"
for object in FLOOR GLOBE MOON; do "$korvand" doc import "$object.WBJ.txt" >/dev/null; done
expect "binaries newer" 0 "" -- "$korvand" compile ORBIT.WNM.txt --restart
grep -q note <<<"$("$korvand" check ORBIT.WNM.txt 2>&1)" && fail "a note with the files newer"
touch -d '+2 seconds' MOON.WBJ.txt
sed -i 's/^| SPHERE/| SPHER/' MOON.WBJ.txt && touch -d '+2 seconds' MOON.WBJ.txt
got=$("$korvand" compile ORBIT.WNM.txt --restart 2>&1)
grep -qx "MOON.WBJ.txt: note: used for MOON.WBJ, saved after it" <<<"$got" ||
  fail "newer text: no note [$got]"
grep -qE "^MOON.WBJ.txt:[0-9]+:3: error: unknown statement SPHER; did you mean SPHERE\? \(part [A-Z]+\)$" \
  <<<"$got" || fail "newer text: no fault in it [$got]"
cd .. || exit 1

# A part's fault in an object file: the place in words, never a file name of the tools.
mkdir binary && cd binary || exit 1
printf 'korvand object document\npart: BALL\n| COLOR 1\n|  SPHER U, V AT 0, 0, 0 SIZE 1\n' >TOY.WBJ.txt
"$korvand" doc import TOY.WBJ.txt >/dev/null 2>&1 && rm TOY.WBJ.txt
printf 'korvand animation document\nframes: 1\nobject: TOY\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >T.WNM.txt
check_rows <<'ROWS'
1	TOY.WBJ: error: part BALL, line 2, column 2: unknown statement SPHER; did you mean SPHERE?	check T.WNM.txt
1	TOY.WBJ: error: part BALL, line 2, column 2: unknown statement SPHER; did you mean SPHERE?	compile T.WNM.txt
ROWS
# An object's own faulty camera and action lines play no part in an animation.
printf 'korvand object document\npart: BALL\n| COLOR 1\naction:\n| SHIFT Q\ncamera:\n| POSITION 0,\n' >TOY.WBJ.txt
"$korvand" doc import TOY.WBJ.txt >/dev/null 2>&1 && rm TOY.WBJ.txt
expect "own faulty camera" 0 "" -- "$korvand" compile T.WNM.txt -q --restart
expect "own faulty camera, alone" 1 "^TOY.WBJ: error: camera details, line 1" -- "$korvand" check TOY.WBJ
# A run-time error in an object taken from its text form: at its line in that text.
rm TOY.WBJ && printf 'korvand object document\npart: B\n| A = 1 / 0\n' >TOY.WBJ.txt
expect "run-time error in a text object" 1 "^TOY.WBJ.txt:3:3: error: frame 0: Divide by zero$" -- \
  "$korvand" compile T.WNM.txt --restart
cd .. || exit 1

# The names a document gives its files stay plain names in its folder, and the text form's
# fields are said once: each fault at its line and column, nothing written anywhere.
mkdir names && cd names || exit 1
cp "$source_dir"/data/examples/BALL.WBJ.txt . && "$korvand" doc import BALL.WBJ.txt >/dev/null
animation() {  # NAME VIDEO-LINE [OBJECT]
  printf 'korvand animation document\n%s\nframes: 2\nobject: %s\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' \
    "$2" "${3:-BALL}" >"$1.WNM.txt"
}
animation ROLL "video: ROLL.VDO"
animation LONG "video: TWELVELETTER"
animation ABS "video: /tmp/Q"
animation UP "video: ../../Q"
animation DOT "video: ."
animation OBJ "video: OBJ" "../BALL"
animation EMPTY "video:"
animation BLANK "video: A B"
animation OBJBLANK "video: OB" "B ALL"
printf 'korvand animation document\nframes: 2\nobject: BALL\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >NOVIDEO.WNM.txt
printf 'korvand animation document\nframes: 2\nvideo: A\nframes: 3\n' >TWICE.WNM.txt
printf 'korvand animation document\nvideo: A\nobject: BALL\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >NOFRAMES.WNM.txt
check_rows <<'ROWS'
1	ROLL.WNM.txt:2:12: error: video: the name without ".VDO", which is added to it	check ROLL.WNM.txt
1	ROLL.WNM.txt:2:12: error: video: the name without ".VDO", which is added to it	compile ROLL.WNM.txt
1	LONG.WNM.txt:2:16: error: video: at most 8 characters, as the file names are	compile LONG.WNM.txt
1	ABS.WNM.txt:2:8: error: video: a plain file name, without "/": the file goes beside the document	compile ABS.WNM.txt
1	UP.WNM.txt:2:10: error: video: a plain file name, without "/": the file goes beside the document	compile UP.WNM.txt
1	DOT.WNM.txt:2:8: error: video: a file name, not a folder	compile DOT.WNM.txt
1	OBJ.WNM.txt:4:11: error: object: a plain file name, without "/": the file goes beside the document	check OBJ.WNM.txt
1	TWICE.WNM.txt:4:1: error: a second "frames:" line; the first is line 2	check TWICE.WNM.txt
1	NOFRAMES.WNM.txt:1:1: error: no "frames:" line: an animation says how many frames it has	compile NOFRAMES.WNM.txt
0	EMPTY.WNM.txt: no faults	check -v EMPTY.WNM.txt
0	EMPTY.WNM.txt:2:7: warning: video: no name, so the video is NAMELESS.VDO	check EMPTY.WNM.txt
0	NOVIDEO.WNM.txt:1:1: warning: no "video:" line, so the video is NAMELESS.VDO	check NOVIDEO.WNM.txt
1	BLANK.WNM.txt:2:9: error: video: a name without blanks, as the file chooser shows names	compile BLANK.WNM.txt
1	OBJBLANK.WNM.txt:4:10: error: object: a name without blanks, as the file chooser shows names	check OBJBLANK.WNM.txt
ROWS
# Every fault of a text in one check, by line, whether the reading passed it or a check found it.
printf 'korvand animation document\nvideo: ROLL.VDO\nframes: 2\nframes: 3\nobject: BALL\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >BOTH.WNM.txt
printf 'korvand animation document\nvideo: /tmp/Q\nobject: BALL\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >NOF.WNM.txt
for args in "check BOTH.WNM.txt" "compile BOTH.WNM.txt" "check NOF.WNM.txt"; do
  # shellcheck disable=SC2086
  got=$("$korvand" $args 2>&1 </dev/null) && fail "korvand $args: status 0"
  case $args in
    *BOTH*) wanted='BOTH.WNM.txt:2:12: error: video: the name without ".VDO", which is added to it
BOTH.WNM.txt:4:1: error: a second "frames:" line; the first is line 3' ;;
    *) wanted='NOF.WNM.txt:1:1: error: no "frames:" line: an animation says how many frames it has
NOF.WNM.txt:2:8: error: video: a plain file name, without "/": the file goes beside the document' ;;
  esac
  [ "$got" = "$wanted" ] || fail "korvand $args: [$got], wanted [$wanted]"
done
ls ./*.VDO /tmp/Q.VDO ../Q.VDO ../../Q.VDO 2>/dev/null | grep -q . && fail "a refused name wrote a video"
# The same names in document files, which doc import makes with a warning.
"$korvand" doc import UP.WNM.txt >import.out 2>&1 || fail "import UP: $(cat import.out)"
grep -qx 'UP.WNM.txt:2:10: warning: video: a plain file name, without "/": the file goes beside the document' import.out ||
  fail "import UP: no warning [$(cat import.out)]"
"$korvand" doc import OBJ.WNM.txt >/dev/null 2>&1 || fail "import OBJ"
check_rows <<'ROWS'
1	UP.WNM: error: video "../../Q": a plain file name, without "/": the file goes beside the document	compile UP.WNM
1	OBJ.WNM: error: object "../BALL": a plain file name, without "/": the file goes beside the document	check OBJ.WNM
ROWS
ls ../../Q.VDO 2>/dev/null && fail "UP.WNM wrote ../../Q.VDO"

# doc import of a text whose document has faults: warnings and the document, or with --strict
# errors and nothing.
printf 'korvand object document\npart: B\n| SPHER U, V AT 0, 0, 0 SIZE 1\n' >FAULTY.WBJ.txt
expect "import warns" 0 "^FAULTY.WBJ.txt:3:3: warning: unknown statement SPHER; did you mean SPHERE\? \(part B\)$" -- \
  "$korvand" doc import FAULTY.WBJ.txt
[ -s FAULTY.WBJ ] || fail "import with warnings wrote nothing"
got=$("$korvand" doc import -q FAULTY.WBJ.txt 2>&1) && [ -z "$got" ] || fail "import -q: [$got]"
rm FAULTY.WBJ
expect "import --strict" 1 "^FAULTY.WBJ.txt:3:3: error: unknown statement SPHER" -- \
  "$korvand" doc import --strict FAULTY.WBJ.txt
[ -e FAULTY.WBJ ] && fail "import --strict wrote the document"

# Code page 437 in names comes out as UTF-8.
printf 'korvand object document\npart: P\xc3\xa9\n| SPHER U, V AT 0, 0, 0 SIZE 1\n' >U.WBJ.txt
"$korvand" doc import U.WBJ.txt >/dev/null 2>&1
printf 'korvand animation document\nframes: 1\nobject: \xc3\xa9OBJ\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >W.WNM.txt
check_rows <<'ROWS'
1	U.WBJ: error: part Pé, line 1, column 1: unknown statement SPHER; did you mean SPHERE?	check U.WBJ
1	W.WNM.txt:3: error: éOBJ.WBJ not found beside W.WNM.txt	check W.WNM.txt
ROWS
cd .. || exit 1

# Standard input, a byte-order mark, -D of a global no line names, and the faults as JSON.
cd texts || exit 1
"$korvand" doc export MOON.WBJ >moon.txt
expect "display -" 0 "" -- sh -c "'$korvand' display - -o moon.png <moon.txt"
cp moon.txt STDIN.WBJ.txt  # the name a display draws
"$korvand" display STDIN.WBJ.txt -o file.png -q
cmp -s moon.png file.png || fail "display - drew another picture"
sed -i 's/^| SPHER/| SPHERE/' MOON.WBJ.txt
expect "compile -" 0 "" -- sh -c "'$korvand' compile - -q -o IN.VDO <ORBIT.WNM.txt"
cmp -s IN.VDO ORBIT.VDO || fail "compile - made another video"
printf '\xef\xbb\xbf' | cat - ORBIT.WNM.txt >BOM.WNM.txt
expect "byte-order mark" 0 "" -- "$korvand" check BOM.WNM.txt
"$korvand" init bom >/dev/null && printf '\xef\xbb\xbf' | cat - bom/KORVAND.FNF >bom.fnf &&
  mv bom.fnf bom/KORVAND.FNF
expect "byte-order mark, font" 0 "" -- "$korvand" check bom/KORVAND.FNF
sed 's/^| POSITION 0, 5, -17/| POSITION 0, 5, -17 \/ 0/' ORBIT.WNM.txt >ZERO.WNM.txt
expect "stdin run-time error" 1 "^<stdin>:[0-9]+:3: error: frame 0: Divide by zero$" -- \
  sh -c "'$korvand' compile - -o Z.VDO <ZERO.WNM.txt"
expect "-D unnamed" 0 "^ORBIT.WNM.txt: warning: -D NOPE: no line names NOPE, so the value is used nowhere$" -- \
  "$korvand" compile ORBIT.WNM.txt --restart -D NOPE=1
sed -i 's/^| ROTATE Y, TIME \* 0.5/| ROTATE Y, TIME * SPEED/' ORBIT.WNM.txt
got=$("$korvand" compile ORBIT.WNM.txt --restart -D SPEED=1 2>&1)
grep -q warning <<<"$got" && fail "-D of a global a line names warns: $got"
printf 'korvand object document\npart: B\n| SPHER U, V AT 0, 0, 0 SIZE 1\n' >BAD.WBJ.txt
"$korvand" check --format json BAD.WBJ.txt GLOBE.WBJ >faults.json 2>faults.err
[ -s faults.err ] && fail "check --format json wrote to stderr: $(cat faults.err)"
python3 - faults.json <<'PY' || fail "check --format json: $(cat faults.json)"
import json, sys
faults = json.load(open(sys.argv[1]))
assert faults[0] == {"file": "BAD.WBJ.txt", "line": 3, "column": 3, "severity": "error",
                     "message": "unknown statement SPHER (part B)", "suggestion": "SPHERE"}, faults
assert faults[1] == {"file": "BAD.WBJ.txt", "line": None, "column": None, "severity": "error",
                     "message": "No action details", "suggestion": None}, faults
assert len(faults) == 2, faults
PY
cd .. || exit 1

finish
