#!/usr/bin/env bash
# The command line's messages: every fault points into the file the user edits (its own line and
# column for a text form), a run-time error names its frame, an animation's check takes in its
# object files, and slips get the word that was meant.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

import_example BALL.WBJ.txt

# A fault deep in an object's second part: its line and column in the text.
cat >COMMA.WBJ.txt <<'TEXT'
korvand object document
description: a ball and its shadow
part: BALL
| COLOR 152
| SPHERE U, V AT 0, 0, 0 SIZE 1
part: SHADOW
| COLOR 1
|   SPHERE U, V AT 0, -1 2, 0 SIZE 1
| X = MOD(A, 2)
| SPHER U, V AT 0, 0, 0 SIZE 1
action:
| COMPILE
camra:
| POSITION 0, 0, -10
TEXT
sed 's/^camra:/camera:/' COMMA.WBJ.txt >FIXED.WBJ.txt
"$korvand" doc import FIXED.WBJ.txt -o FIXED.WBJ >/dev/null || fail "import FIXED.WBJ.txt"

# Two entries named BALL: the second one's fault is told by its own line, or as BALL#2.
cat >TWO.WNM.txt <<'TEXT'
korvand animation document
video: TWO
start time: 0
time increment: 1
frames: 2
object: BALL
| COMPILE
object: BALL
| SHIFT X, 1 +
| COMPILE
camera:
| POSITION 0, 0, -10
TEXT
"$korvand" doc import TWO.WNM.txt >/dev/null || fail "import TWO.WNM.txt"

# A division by zero in frame 7 of the second BALL.
cat >DIV2.WNM.txt <<'TEXT'
korvand animation document
video: DIV2
start time: 0
time increment: 1
frames: 9
object: BALL
| COMPILE
object: BALL
| MODE 4
|   X = 1 / (COUNT - 7)
| COMPILE
camera:
| POSITION 0, 0, -10
TEXT

# An animation whose object files are missing or faulty.
printf 'korvand object document\npart: BALL\n| SPHERE U, V AT 0, 0, 0 SIZE 1 1\naction:\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >TYPO.WBJ.txt
"$korvand" doc import TYPO.WBJ.txt >/dev/null || fail "import TYPO.WBJ.txt"
sed 's/^object: BALL$/object: TYPO/' TWO.WNM.txt | sed 's/^| SHIFT X, 1 +$/| SHIFT X, 1/' >TYP.WNM.txt
sed 's/^object: TYPO$/object: TOYZ/' TYP.WNM.txt >TOYZ.WNM.txt

# A run-time error in the second of two parts named BALL, displayed and compiled.
printf 'korvand object document\npart: BALL\n| COLOR 1\npart: BALL\n| A = 0\n|  COLOR 1 / A\naction:\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >ZERO.WBJ.txt
"$korvand" doc import ZERO.WBJ.txt >/dev/null || fail "import ZERO.WBJ.txt"
printf 'korvand animation document\nvideo: Z\nframes: 3\nstart time: 0\ntime increment: 1\nobject: ZERO\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\n' >Z.WNM.txt

check_rows <<'ROWS'
1	COMMA.WBJ.txt:13:1: error: "camra" is no part of an object document; did you mean "camera:"?	check COMMA.WBJ.txt
1	FIXED.WBJ.txt:8:26: error: expected an operator between two values (part SHADOW)	check FIXED.WBJ.txt
1	FIXED.WBJ.txt:9:7: error: MOD takes one value (part SHADOW)	check FIXED.WBJ.txt
1	FIXED.WBJ.txt:10:3: error: unknown statement SPHER; did you mean SPHERE? (part SHADOW)	check FIXED.WBJ.txt
1	FIXED.WBJ: error: part SHADOW, line 2, column 24: expected an operator between two values	check FIXED.WBJ
# compile and display tell the faults themselves.
1	FIXED.WBJ.txt:9:7: error: MOD takes one value (part SHADOW)	display FIXED.WBJ.txt
1	TWO.WNM.txt:9:14: error: expected a value after the operator (object BALL)	check TWO.WNM.txt
1	TWO.WNM: error: object BALL#2, line 1, column 12: expected a value after the operator	check TWO.WNM
1	TWO.WNM.txt:9:14: error: expected a value after the operator (object BALL)	compile TWO.WNM.txt
1	ZERO.WBJ.txt:6:4: error: Divide by zero	display ZERO.WBJ.txt
1	ZERO.WBJ: error: part BALL#2, line 2, column 2: Divide by zero	display ZERO.WBJ
1	ZERO.WBJ: error: part BALL#2, line 2, column 2: frame 0: Divide by zero	compile Z.WNM.txt
1	Z.VDO: no frames written; after the fix, korvand compile Z.WNM.txt starts again	compile Z.WNM.txt
1	NONE.WNM: error: no such file	compile NONE.WNM
1	TYPO.WBJ: error: part BALL, line 1, column 31: expected an operator between two values	check TYP.WNM.txt
1	TYPO.WBJ: error: part BALL, line 1, column 31: expected an operator between two values	compile TYP.WNM.txt
1	TOYZ.WNM.txt:6: error: TOYZ.WBJ not found beside TOYZ.WNM.txt	check TOYZ.WNM.txt
1	TOYZ.WNM.txt:6: error: TOYZ.WBJ not found beside TOYZ.WNM.txt	compile TOYZ.WNM.txt
# The file of another letter case, and the document a bare name probably meant.
1	FIXED: error: no such file; did you mean FIXED.WBJ?	display FIXED
1	NONE.WBJ: error: no such file	display NONE.WBJ
2	korvand: error: The following argument was not expected: --bogus (see korvand compile --help)	compile --bogus TWO.WNM
2	korvand: error: FILE is required (see korvand doc export --help)	doc export
ROWS

expect "display another letter case" 0 "^BALL.png: drawn in" -- "$korvand" display ball.wbj

# The compile that stopped names the frame, keeps the frames before it and says how to go on;
# after the fix it does.
"$korvand" compile DIV2.WNM.txt >/dev/null 2>err.txt
grep -qxF "DIV2.WNM.txt:10:5: error: frame 7: Divide by zero" err.txt || fail "no frame: $(cat err.txt)"
grep -qxF "DIV2.VDO: 7 of 9 frames kept; after the fix, korvand compile DIV2.WNM.txt --continue goes on from frame 7" err.txt ||
  fail "the stopped compile does not say how to go on: $(cat err.txt)"
sed -i 's#^|   X = 1 / (COUNT - 7)$#|   X = 1 / (COUNT + 1)#' DIV2.WNM.txt
expect "continue after the fix" 0 "DIV2.VDO: 2 frames written" -- "$korvand" compile DIV2.WNM.txt --continue

# Usage lines and every subcommand's help: the command as typed, an example, the exit status.
for command in init check display compile frames info export play "doc export" "doc import"; do
  # shellcheck disable=SC2086
  help=$("$korvand" $command --help)
  grep -q "^Usage: korvand $command " <<<"$help" || fail "$command --help: no usage line for korvand"
  grep -q "^Example:" <<<"$help" || fail "$command --help: no example"
  grep -q "^Exit status:" <<<"$help" || fail "$command --help: no exit status"
done

finish
