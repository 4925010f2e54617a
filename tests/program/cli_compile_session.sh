#!/usr/bin/env bash
# What a compile does with the video it writes: one compile of a video at a time (the second says
# which process holds it), links written through and modes kept, and a compile state whose
# contents were edited refused. Each case starts from the same folder.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"
# shellcheck source=fault_table.bash
source "$(dirname "$0")/fault_table.bash"

base=$work/base
mkdir "$base"
cd "$base" || exit 1
for name in BALL TILES; do import_example "$name.WBJ.txt"; done
sed 's/^frames: .*/frames: 4/' "$source_dir/data/examples/BOUNCE.WNM.txt" >BOUNCE.WNM.txt
sed 's/^frames: .*/frames: 300/' "$source_dir/data/examples/BOUNCE.WNM.txt" >LONG.WNM.txt
sed 's/^frames: .*/frames: 2/' "$source_dir/data/examples/BOUNCE.WNM.txt" >HALF.WNM.txt
"$korvand" compile BOUNCE.WNM.txt >/dev/null || fail "compile BOUNCE"
mv BOUNCE.VDO FULL.VDO
"$korvand" compile LONG.WNM.txt -j 1 >/dev/null || fail "compile LONG"
mv BOUNCE.VDO LONG.VDO
"$korvand" compile HALF.WNM.txt >/dev/null || fail "compile HALF"
mv BOUNCE.VDO HALF.VDO
mv BOUNCE.VAR HALF.VAR
rm -f ./*.WBJ.txt
cd "$work" || exit 1

# Two compiles of one video at once: the second is refused while the first holds the video, and
# the first writes the video a compile alone writes.
cp -a base two
cd two || exit 1
"$korvand" compile LONG.WNM.txt -j 1 >first.out 2>&1 &
first=$!
tries=0
while [ ! -e .BOUNCE.VDO.lock ] && [ "$tries" -lt 3000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
expect "a second compile" 1 "^korvand: error: BOUNCE.VDO is being compiled by process $first; wait for it to end, or stop it$" \
  -- "$korvand" compile LONG.WNM.txt -j 1 --restart
wait "$first" || fail "the first compile: $(cat first.out)"
cmp -s BOUNCE.VDO LONG.VDO || fail "two compiles at once: another video"
[ ! -e .BOUNCE.VDO.lock ] || fail "the lock file stays after the compile"
# A holder killed: the next compile goes on.
"$korvand" compile LONG.WNM.txt -j 1 --restart >/dev/null 2>&1 &
first=$!
tries=0
while [ ! -e .BOUNCE.VDO.lock ] && [ "$tries" -lt 3000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
kill -KILL "$first"
wait "$first" 2>/dev/null
expect "after a killed holder" 0 "" -- "$korvand" compile LONG.WNM.txt --continue
cmp -s BOUNCE.VDO LONG.VDO || fail "continued after a killed holder: another video"
cd "$work" || exit 1

mkdir -p base/real
# var OFFSET BYTES: BYTES (printf's escapes) written over BOUNCE.VAR at OFFSET.
var() { printf "$2" | dd of=BOUNCE.VAR bs=1 seek="$1" conv=notrunc status=none; }
half() { cp HALF.VAR BOUNCE.VAR && cp HALF.VDO BOUNCE.VDO; }
same() { cmp -s "${1:-BOUNCE.VDO}" FULL.VDO; }
mode() { stat -c %a "$1"; }

run_table <<'TABLE'
# name                          | arrange                                                 | command                                | status | message | then
# Links are written through, modes kept.
--restart through a link        | cp HALF.VDO real/V.VDO; chmod 600 real/V.VDO; ln -s real/V.VDO BOUNCE.VDO | korvand compile BOUNCE.WNM.txt --restart | 0 | | [ -L BOUNCE.VDO ] && same real/V.VDO && [ "$(mode real/V.VDO)" = 600 ]
--restart keeps the mode        | cp HALF.VDO BOUNCE.VDO; chmod 640 BOUNCE.VDO            | korvand compile BOUNCE.WNM.txt --restart | 0 | | same && [ "$(mode BOUNCE.VDO)" = 640 ]
a dangling link                 | ln -s real/NEW.VDO BOUNCE.VDO                           | korvand compile BOUNCE.WNM.txt         | 0 | | [ -L BOUNCE.VDO ] && same real/NEW.VDO
a link to an empty video        | : >real/E.VDO; chmod 600 real/E.VDO; ln -s real/E.VDO BOUNCE.VDO | korvand compile BOUNCE.WNM.txt | 0 | | [ -L BOUNCE.VDO ] && same real/E.VDO && [ "$(mode real/E.VDO)" = 600 ]
a link to a damaged video       | head -c 300 FULL.VDO >real/D.VDO; ln -s real/D.VDO BOUNCE.VDO | korvand compile BOUNCE.WNM.txt --continue | 0 | cut back to 0 frames | [ -L BOUNCE.VDO ] && same real/D.VDO
--continue through a link       | half; mv BOUNCE.VDO real/H.VDO; ln -s real/H.VDO BOUNCE.VDO | korvand compile BOUNCE.WNM.txt --continue | 0 | ^BOUNCE.VDO: 2 frames written \(frames 2 to 3\), [0-9]+ bytes of frame data, .*; the video holds 4 frames | [ -L BOUNCE.VDO ] && same real/H.VDO
# A state edited by hand is refused, and the video stays as it was.
a name without its terminator   | half; var 28 AAAAAAAAAAAAA                              | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds global 1 without the zero that ends its name: BOUNCE.VDO cannot be continued | cmp -s BOUNCE.VDO HALF.VDO
a blank in a name               | half; var 28 'V Y'                                      | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds global 1 with a character no name has | cmp -s BOUNCE.VDO HALF.VDO
a name from a digit             | half; var 28 '1Y'                                       | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds global 1 with a name that does not begin with a letter | cmp -s BOUNCE.VDO HALF.VDO
an empty name                   | half; var 28 '\0'                                       | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds global 1 without a name |
a name twice                    | half; var 41 'VY\0'                                     | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds the global VY twice |
a count of 0                    | half; var 26 '\0\0'                                     | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds a name in global 1, past its count of 0 |
a count past the table          | half; var 26 '\377\177'                                 | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR holds 32767 globals, where 0 to 100 can be |
a frame count of 0xffffffff     | half; var 1728 '\377\377\377\377'                       | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR describes 4294967295 frames of [0-9]+ bytes, but the video holds 2 frames | cmp -s BOUNCE.VDO HALF.VDO
an older state                  | half; head -c 1740 HALF.VAR >BOUNCE.VAR                 | korvand compile BOUNCE.WNM.txt --continue | 1 | BOUNCE.VAR is the compile state of an older version, without the time and random numbers the next frame needs: BOUNCE.VDO cannot be continued; --restart compiles it anew, --append adds all frames after its 2 frames | cmp -s BOUNCE.VDO HALF.VDO
TABLE

finish
