#!/usr/bin/env bash
# One piece of work from nothing, through keys alone: an object typed in the object editor,
# checked, drawn and saved; then an animation of it, compiled and played back. What the editor
# saved is what the text form of the same document gives.
# Usage: editor_workflow.sh KORVAND SOURCE_DIR
set -u
korvand=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=checks.bash
source "$here/checks.bash"

"$korvand" init ws >/dev/null || fail "korvand init"
cd ws || exit 1

# shows SNAPSHOT TEXT: the text screen of the snapshot holds TEXT.
shows() {
  grep -qF -- "$2" "snaps/$1.txt" 2>/dev/null || fail "$1 does not show [$2]"
}

# Main menu entry 1, a new name, then every section typed in its editor. A part section opens on
# its name row; Down goes to its first line.
cat >object.keys <<'KEYS'
type 1
type NEWBALL
key Enter
key Enter
type BALL
key Enter
key Down
type SPHERE A, B AT 0, 0, 0 SIZE 3
key Enter
type  COLOR 40
snap part
key Esc
key Esc
key Down
key Enter
type COMPILE
key Esc
key Down
key Enter
type POSITION 0, 0, -10
key Esc
key Down
key Enter
type LIGHT CAMERA
key Esc
snap editor
key F5
snap checked
key Enter
key F6
snap drawn
key Enter
key Enter
key Enter
key F2
snap save
key y
key Esc
key y
snap menu
KEYS
"$korvand" --keys object.keys --snapshot snaps >object.out 2>&1 || fail "object run: $(cat object.out)"
shows part " COLOR 40"
shows editor "Light details├─ 1"
shows checked "No problems"
shows save "Save NEWBALL ? (Y/N)"
shows menu "Main Menu"
[ -s NEWBALL.WBJ ] || fail "F2 wrote no NEWBALL.WBJ"

# The drawing: a lit sphere in the middle of a black screen, its shades varying with the light.
python3 - "$here" snaps/drawn.png <<'PY' || fail "F6 drew no lit sphere"
import sys
sys.path.insert(0, sys.argv[1])
from compare_window import read_png
width, height, pixel = read_png(sys.argv[2])
assert (width, height) == (320, 200), (width, height)
background = pixel(2, 2)
assert pixel(160, 100) != background, "the centre is background"
shades = {pixel(x, 100) for x in range(0, 320, 4)} - {background}
assert len(shades) >= 3, shades
PY

# The same document as text, imported and drawn with its picture kept, is the same file.
mkdir text
cp KORVAND.* text/
cat >text/NEWBALL.WBJ.txt <<'TEXT'
korvand object document
part: BALL
| SPHERE A, B AT 0, 0, 0 SIZE 3
|  COLOR 40
action:
| COMPILE
camera:
| POSITION 0, 0, -10
light:
| LIGHT CAMERA
TEXT
(cd text && "$korvand" doc import NEWBALL.WBJ.txt >/dev/null &&
  "$korvand" display NEWBALL.WBJ --store >/dev/null) || fail "import and display the text form"
cmp -s NEWBALL.WBJ text/NEWBALL.WBJ || fail "the saved object differs from its text form"

# An animation of the object over ten frames, compiled with F7 and left with its save.
cat >animation.keys <<'KEYS'
type 2
type SLIDE
key Enter
key Enter
type NEWBALL
key Enter
key Down
type SHIFT X, COUNT * 0.5
key Enter
type COMPILE
key Esc
key Esc
key Down
key Enter
type POSITION 0, 0, -10
key Esc
key Down
key Enter
type LIGHT CAMERA
key Esc
key Down
key Enter
key Down
key Ctrl-Y
type 0.1
key Down
key Ctrl-Y
type 10
snap time
key Esc
key F7
snap compiled
key Enter
key Enter
key Esc
key y
snap save
key y
KEYS
"$korvand" --keys animation.keys --snapshot snaps >animation.out 2>&1 ||
  fail "animation run: $(cat animation.out)"
shows time "Number of frames : 10"
shows compiled "Processing time"
shows save "Save SLIDE ? (Y/N)"
[ -s SLIDE.WNM ] || fail "no SLIDE.WNM"
"$korvand" doc export SLIDE.WNM | grep -qx "frames: 10" || fail "SLIDE.WNM has not 10 frames"
"$korvand" info SLIDE.VDO | grep -q "^frames: 10 " || fail "info: $("$korvand" info SLIDE.VDO 2>&1)"

# Playback from main-menu entry 4: the box names the video, then its frames; two steps show two
# frames with the ball in different places.
cat >play.keys <<'KEYS'
type 4
type SLIDE
key Enter
snap named
key Enter
snap counted
key Enter
wait 300
key Down
snap step1
key Down
snap step2
key Esc
snap menu
KEYS
rm -rf snaps
"$korvand" --keys play.keys --snapshot snaps >play.out 2>&1 || fail "playback run: $(cat play.out)"
shows named "Videofile SLIDE"
shows counted "10 frames"
shows menu "Main Menu"
python3 - "$here" snaps/step1.png snaps/step2.png <<'PY' || fail "playback shows no moving ball"
import sys
sys.path.insert(0, sys.argv[1])
from compare_window import read_png
frames = []
for path in sys.argv[2:]:
    width, height, pixel = read_png(path)
    assert (width, height) == (320, 200), (width, height)
    frames.append([pixel(x, y) for y in range(20, 200, 2) for x in range(0, 320, 2)])
    assert len(set(frames[-1])) >= 3, path + ": no shaded ball"
assert frames[0] != frames[1], "the two steps show the same frame"
PY

finish
