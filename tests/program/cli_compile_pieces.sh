#!/usr/bin/env bash
# A video compiled in pieces is the video compiled straight, byte for byte: continued after a
# shorter compile or a Ctrl-C, made of --frames ranges added with --append, one thread or
# several. The documents are those where a piece could go wrong: a part drawn only from a time
# on (the time is added up frame by frame, 0.075 at a time, so frame 10 is at 0.74999994 and not
# 0.75), random numbers drawn in the action details and in a part, and globals carried on.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

frames=20
mkdir base
cd base || exit 1
for name in BALL TILES; do import_example "$name.WBJ.txt"; done
rm -f ./*.txt
# A ball whose part draws a random number each time it is drawn.
sed -e 's/^| SET SQUASH = 1$/| SET SQUASH = 1\n| SQUASH = 1 + RND * 0.2/' \
  "$source_dir/data/examples/BALL.WBJ.txt" >RBALL.WBJ.txt
"$korvand" doc import RBALL.WBJ.txt >/dev/null || fail "import RBALL"
rm -f RBALL.WBJ.txt
bounce() { sed "s/^frames: .*/frames: $frames/" "$source_dir/data/examples/BOUNCE.WNM.txt"; }
# GLOBALS: the gallery's bounce as it is (height and speed carried from frame to frame).
bounce >GLOBALS.WNM.txt
# TIMED: a third ball drawn only from TIME 0.75 on.
bounce | sed 's/^camera:$/object: BALL\n| MODE 24\n| SHIFT X, 3\n| IF TIME >= 0.75\n|  COMPILE\ncamera:/' \
  >TIMED.WNM.txt
# RANDOM: the ball jitters by RND in its action details (frames may still be drawn apart).
bounce | sed 's/^| SHIFT Y, HT$/| SHIFT Y, HT + RND * 0.4/' >RANDOM.WNM.txt
# RANDOM_PART: the part draws RND (frames go one after another from the state they leave).
bounce | sed 's/^object: BALL$/object: RBALL/' >RANDOM_PART.WNM.txt
for doc in TIMED RANDOM RANDOM_PART; do
  cmp -s "$doc.WNM.txt" GLOBALS.WNM.txt && fail "$doc: the edit did not take"
done
cd "$work" || exit 1

# short DOC N: the document cut to N frames.
short() { sed -i "s/^frames: .*/frames: $2/" "$1.WNM.txt"; }
whole() { sed -i "s/^frames: .*/frames: $frames/" "$1.WNM.txt"; }
run() { "$korvand" compile "$@" >/dev/null 2>&1; }

# Each way: the commands (DOC stands for the document) that make the video in pieces.
ways=(
  "run DOC.WNM.txt -j 4"
  "short DOC 10; run DOC.WNM.txt -j 1; whole DOC; run DOC.WNM.txt --continue -j 1"
  "short DOC 7; run DOC.WNM.txt -j 4; whole DOC; run DOC.WNM.txt --continue -j 4"
  "short DOC 13; run DOC.WNM.txt -j 1; whole DOC; run DOC.WNM.txt --continue -j 3"
  "short DOC 1; run DOC.WNM.txt; short DOC 11; run DOC.WNM.txt --continue; whole DOC; run DOC.WNM.txt --continue -j 2"
  "run DOC.WNM.txt --frames 0-6 -j 1; run DOC.WNM.txt --frames 7-12 --append -j 4; run DOC.WNM.txt --frames 13-19 --append -j 1"
  "run DOC.WNM.txt --frames 0-9 -j 4; run DOC.WNM.txt --continue -j 1"
  "run DOC.WNM.txt --frames 0-10 -j 1; run DOC.WNM.txt --frames 11- --append -j 4"
)
# Ctrl-C at a state's rename, then --continue: the first frame's (the second rename: the first is
# the state of no frames), and the tenth's, whose state trades names with the spare (renameat2;
# the first is the second frame's). (The leak check of a sanitizer build cannot run under strace.)
if strace -f -o /dev/null -e trace=rename -e inject=rename:signal=INT:when=1000 true 2>/dev/null; then
  # (Only where the file system trades names.)
  cp -a base probe
  trades=$(cd probe && ASAN_OPTIONS=detect_leaks=0 strace -f -c -e trace=renameat2 -o ../trades \
    "$korvand" compile GLOBALS.WNM.txt -j 1 >/dev/null 2>&1
  awk '$NF == "renameat2" {print $4}' ../trades)
  stops=(rename:2)
  [ "${trades:-0}" -gt 0 ] && stops+=(renameat2:9)
  for at in "${stops[@]}"; do
    call=${at%:*} n=${at#*:}
    ways+=("ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=$call -e inject=$call:signal=INT:when=$n $korvand compile DOC.WNM.txt -j 1 >/dev/null 2>&1; [ \$? = 130 ] || fail 'DOC: no Ctrl-C at $call $n'; run DOC.WNM.txt --continue -j 4")
  done
fi

for doc in GLOBALS TIMED RANDOM RANDOM_PART; do
  rm -rf straight
  cp -a base straight
  (cd straight && "$korvand" compile "$doc.WNM.txt" -j 1 >/dev/null) || fail "$doc: straight compile"
  for way in "${ways[@]}"; do
    rm -rf case
    cp -a base case
    cd case || exit 1
    eval "${way//DOC/$doc}"
    cmp -s BOUNCE.VDO ../straight/BOUNCE.VDO || fail "$doc: [$way] differs from the straight compile"
    cd "$work" || exit 1
  done
done
# The third ball is not in frame 10 (TIME 0.74999994) and is in frame 11.
cd straight || exit 1
"$korvand" compile GLOBALS.WNM.txt -j 1 --restart >/dev/null && mv BOUNCE.VDO PLAIN.VDO
"$korvand" compile TIMED.WNM.txt -j 1 --restart >/dev/null || fail "TIMED again"
for f in 10 11; do
  "$korvand" export PLAIN.VDO --frame $f -o plain$f.png >/dev/null 2>&1 &&
    "$korvand" export BOUNCE.VDO --frame $f -o timed$f.png >/dev/null 2>&1 || fail "export frame $f"
done
cmp -s plain10.png timed10.png || fail "TIMED draws the third ball in frame 10"
cmp -s plain11.png timed11.png && fail "TIMED does not draw the third ball in frame 11"
cd "$work" || exit 1

finish
