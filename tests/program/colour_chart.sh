#!/usr/bin/env bash
# The colour chart editor in the running program: a ramp filled through F10 of the object editor
# reaches the saved document, the selection is kept from one call to the next, and the frame
# details' COLORCHART gives back the colour chosen with the arrows.
# Usage: colour_chart.sh KORVAND SOURCE_DIR
set -u
korvand=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.bash
source "$here/checks.bash"

"$korvand" init ws >/dev/null || fail "korvand init"
cd ws || exit 1

# A chart of greys but for group 2: colour 32 black, colour 40 red 60.
python3 - <<'PY'
rows = []
for group in range(16):
    entries = ["101010"] * 16
    if group == 2:
        entries[0], entries[8] = "000000", "3c0000"
    rows.append("= " + " ".join(entries))
with open("RAMP.WBJ.txt", "w") as f:
    f.write("korvand object document\npart: BALL\n| SPHERE A, B AT 0, 0, 0 SIZE 3\n"
            "action:\n| COMPILE\ncamera:\n| POSITION 0, 0, -10\nchart:\n" + "\n".join(rows) + "\n")
PY
"$korvand" doc import RAMP.WBJ.txt >/dev/null || fail "import RAMP.WBJ.txt"

# The chart opens on colour 10 (group 0, shade 10); two steps right and two down select 40, and
# Ctrl-PgDn fills 33 to 39 from black up to it. The second call starts on 40 again: R and +
# raise its red by one.
cat >ramp.keys <<'KEYS'
type 1
type RAMP
key Enter
key F10
key Right
key Right
key Down
key Down
key Ctrl-PgDn
key Enter
key F10
key R
key +
key Enter
key F2
key y
KEYS
"$korvand" --keys ramp.keys --snapshot snaps >ramp.out 2>&1 || fail "ramp run: $(cat ramp.out)"
got=$("$korvand" doc export RAMP.WBJ | sed -n '/^chart:$/,$p' | sed -n 4p)
want="= 000000 070000 0f0000 160000 1e0000 250000 2d0000 340000 3d0000 $(printf '101010 %.0s' {1..6})101010"
[ "$got" = "$want" ] || fail "group 2 of the saved chart: [$got], wanted [$want]"

# COLORCHART in the frame details: one step right from colour 10 and Enter choose 26. The rows
# drawn in V, 26, 25 and 27 are saved as a video to be looked at.
cat >frame.keys <<'KEYS'
type 3
type PICK
key Enter
key Enter
type SCREEN 3
key Enter
type COLORCHART V
key Enter
type FOR A = 0 TO 99
key Enter
type  PIXEL A, 10 = V
key Enter
type  PIXEL A, 20 = 26
key Enter
type  PIXEL A, 30 = 25
key Enter
type  PIXEL A, 40 = 27
key Enter
type SAVE "PICK"
key Esc
key F8
key Right
key Enter
snap report
key Enter
key Esc
key y
key y
KEYS
"$korvand" --keys frame.keys --snapshot snaps >frame.out 2>&1 || fail "frame run: $(cat frame.out)"
grep -qF "Processing time" snaps/report.txt || fail "the frame details did not run to the end"
"$korvand" export PICK.VDO -o pick.png >/dev/null 2>&1 || fail "no picture in PICK.VDO"
# Rows count from the bottom: y = 10 is picture row 189.
python3 - "$here" pick.png <<'PY' || fail "COLORCHART did not give colour 26"
import sys
sys.path.insert(0, sys.argv[1])
from compare_window import read_png
_, _, pixel = read_png(sys.argv[2])
chosen, c26, c25, c27 = (pixel(50, 199 - y) for y in (10, 20, 30, 40))
assert chosen == c26 and len({c25, c26, c27}) == 3, (chosen, c26, c25, c27)
PY

finish
