#!/usr/bin/env bash
# Outputs that would destroy an input, links, special files, standard output that cannot be
# written, inputs that are no files, messages that say what happened, and the signals that stop
# a compile: each a case of command, fault and outcome.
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
"$korvand" init . >/dev/null || fail "init"
import_examples
"$korvand" compile BOUNCE.WNM >/dev/null || fail "compile BOUNCE"
mv BOUNCE.VDO BOUNCE.REF
rm -f BOUNCE.VAR
printf 'korvand frame document\ndetails:\n| SCREEN 40\n' >SHOW.WVF.txt
"$korvand" doc import SHOW.WVF.txt >/dev/null || fail "import SHOW"
printf 'korvand frame document\ndetails:\n| WHILE 1\n|  SCREEN 2\n' >LOOP.WVF.txt
# A video long enough that info is still reading it when a signal comes.
printf 'korvand frame document\ndetails:\n| FAST\n| FOR A = 1 TO 3000\n|  SCREEN A\n|  SAVE "LONG"\n' >LONG.WVF.txt
"$korvand" frames LONG.WVF.txt >/dev/null || fail "frames LONG"
object() {  # NAME LINE: an object whose part computes LINE second
  printf 'korvand object document\npart: BODY\n| A = 1E15\n| %s\n| SPHERE A, B AT 0, 0, 0 SIZE 1\naction:\n| COMPILE\ncamera:\n| POSITION 0, 5, -17\n' \
    "$2" >"$1"
}
object OV.WBJ.txt 'B = A * A * A'
object TN.WBJ.txt 'B = TAN(2)'
mkdir sub
cd "$work" || exit 1

# null_device NAME: a null device node of the case's own, or the case is skipped (status 77).
null_device() {
  mknod "$1" c 1 3 2>/dev/null && return 0
  return 77
}

# ffmpeg is there to be stopped, or the case is skipped.
has_ffmpeg() {
  command -v ffmpeg >/dev/null || return 77
}

# The pid's handlers for signal (a number) are in place: korvand's, not those of the shell that
# forked it and has not yet started it.
catches() {
  local mask
  [ "$(readlink "/proc/$1/exe")" = "$(readlink -f "$korvand")" ] || return 1
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> ($2 - 1)) & 1))
}

# stop SIGNAL WHEN ARGS...: korvand ARGS in the background, sent SIGNAL as soon as its handlers
# are in place (WHEN = start), once it has started a child (WHEN = child) or once the file WHEN
# is written to; its output and exit status.
stop() {
  local signal=$1 when=$2 pid number
  shift 2
  number=$(kill -l "$signal")
  "$korvand" "$@" 2>&1 &
  pid=$!
  for _ in $(seq 4000); do
    if [ "$when" = start ]; then
      catches "$pid" "$number" && break
    elif [ "$when" = child ]; then
      pgrep -P "$pid" >/dev/null && break
    else
      [ -s "$when" ] && break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  kill "-$signal" "$pid"
  wait "$pid"
}

# The video, continued, is the one an uninterrupted compile makes.
continues_alike() {
  "$korvand" compile BOUNCE.WNM --continue >/dev/null 2>&1 && cmp -s BOUNCE.VDO BOUNCE.REF
}

long=$work/$(printf 'z%.0s' {1..300})
run_table <<'TABLE'
# Never a system file as the output: a build that got it wrong would replace it. The device is
# a null device of the case's own, where there is the right to make one.
# (A FIFO that is opened for writing would wait for a reader: those cases have a time limit.)
# name                          | arrange                                  | command                                    | status | message                                    | then
display onto itself             |                                          | korvand display MOON.WBJ -o MOON.WBJ       | 2 | ^MOON.WBJ: error: the output would replace the input MOON.WBJ$ | cmp -s MOON.WBJ ../base/MOON.WBJ
display onto the settings       |                                          | korvand display MOON.WBJ -o KORVAND.CFG    | 2 | start-up file KORVAND.CFG                   | cmp -s KORVAND.CFG ../base/KORVAND.CFG
display onto a link to them     | ln -s KORVAND.CFG cfg.png                | korvand display MOON.WBJ -o cfg.png        | 2 | start-up file KORVAND.CFG                   | cmp -s KORVAND.CFG ../base/KORVAND.CFG
display onto the compile state  | echo state >korvand.var                  | korvand display MOON.WBJ -o korvand.var    | 2 | start-up file korvand.var                   | [ "$(cat korvand.var)" = state ]
display, not a picture name     |                                          | korvand display MOON.WBJ -o moon.jpg       | 2 | give a name ending in .png                  | [ ! -e moon.jpg ]
doc export onto itself          |                                          | korvand doc export MOON.WBJ -o MOON.WBJ    | 2 | would replace the input MOON.WBJ            | cmp -s MOON.WBJ ../base/MOON.WBJ
doc export, a binary name       |                                          | korvand doc export MOON.WBJ -o OTHER.WBJ   | 2 | not a .WBJ file                             | [ ! -e OTHER.WBJ ]
doc import onto its text        | korvand doc export MOON.WBJ >T.WBJ       | korvand doc import T.WBJ                   | 2 | would replace the input T.WBJ               | [ "$(head -1 T.WBJ)" = "korvand object document" ]
doc import, not its kind        | korvand doc export MOON.WBJ -o T.txt     | korvand doc import T.txt -o moon.txt       | 2 | give a name ending in .WBJ                  | [ ! -e moon.txt ]
export onto a link to the video | ln -s BOUNCE.REF film.gif                | korvand export BOUNCE.REF -o film.gif      | 2 | would replace the input BOUNCE.REF          | cmp -s BOUNCE.REF ../base/BOUNCE.REF
frames onto its document        |                                          | korvand frames SHOW.WVF -o SHOW.WVF        | 2 | would replace the input SHOW.WVF            | cmp -s SHOW.WVF ../base/SHOW.WVF
--store through a link          | mkdir real; mv MOON.WBJ real; ln -s real/MOON.WBJ MOON.WBJ | korvand display MOON.WBJ --store | 0 | | [ -L MOON.WBJ ] && grep -q '^image:' <(korvand doc export real/MOON.WBJ) && no_temporaries real
-o through a link               | mkdir pictures; ln -s pictures/m.png m.png | korvand display MOON.WBJ -o m.png        | 0 | | [ -L m.png ] && [ -s pictures/m.png ]
-o onto a FIFO                  | mkfifo m.png                             | timeout 20 "$korvand" display MOON.WBJ -o m.png | 2 | ^korvand: error: cannot write m.png: not a regular file \(a FIFO\)$ | [ -p m.png ]
gif onto a FIFO                 | mkfifo m.gif                             | timeout 20 "$korvand" export BOUNCE.REF -o m.gif | 2 | not a regular file \(a FIFO\)               | [ -p m.gif ]
text onto a FIFO                | mkfifo m.txt                             | timeout 20 "$korvand" doc export MOON.WBJ -o m.txt | 2 | not a regular file \(a FIFO\)               | [ -p m.txt ]
text onto a device              | null_device NUL                          | korvand doc export MOON.WBJ -o NUL        | 2 | not a regular file \(a device\)             | [ -c NUL ]
text onto a directory           |                                          | korvand doc export MOON.WBJ -o sub         | 2 | cannot write sub: Is a directory            | [ -d sub ]
temporaries of a killed save    | touch .MOON.WBJ.tmp12 .MOON.png.tmp3     | korvand display MOON.WBJ --store           | 0 | | no_temporaries
standard output full            |                                          | korvand info BOUNCE.REF >/dev/full         | 1 | ^korvand: error: cannot write standard output: No space left on device$ |
text to a full standard output  |                                          | korvand doc export MOON.WBJ >/dev/full     | 1 | cannot write standard output: No space left on device |
help to a full standard output  |                                          | korvand info --help >/dev/full             | 1 | cannot write standard output                |
info of a directory             |                                          | korvand info sub                           | 1 | ^sub: error: is a directory$              |
info of a device                |                                          | korvand info /dev/zero                     | 1 | ^/dev/zero: error: not a regular file$    |
info of nothing                 |                                          | korvand info NONE.VDO                      | 1 | ^NONE.VDO: error: no such file$           |
play of a directory             |                                          | korvand play sub                           | 1 | ^sub: error: is a directory$              |
export of a directory           |                                          | korvand export sub -o x.gif                | 1 | ^sub: error: is a directory$              | [ ! -e x.gif ]
check of a FIFO                 | mkfifo P.WBJ                             | timeout 10 "$korvand" check P.WBJ          | 1 | ^P.WBJ: error: not a regular file$                 |
display of a directory          | mkdir D.WBJ                              | korvand display D.WBJ                      | 1 | ^D.WBJ: error: is a directory$            |
overflow: line and reason       |                                          | korvand display OV.WBJ.txt                 | 1 | ^OV.WBJ.txt:4:3: error: mathematical error: a result out of range |
TAN domain in UTF-8             |                                          | korvand display TN.WBJ.txt                 | 1 | ^TN.WBJ.txt:4:3: error: -90° < tan < 90°$ | ! LC_ALL=C grep -q $'\xF8' <<<"$got"
SIGTERM stops a compile         | touch .BOUNCE.VAR.tmp5                   | stop TERM BOUNCE.VDO compile BOUNCE.WNM -j 1 | 130 | interrupted after [0-9]+ of 40 frames       | no_temporaries && continues_alike
SIGHUP stops a compile          |                                          | stop HUP BOUNCE.VDO compile BOUNCE.WNM -j 1 | 130 | interrupted after [0-9]+ of 40 frames       | continues_alike
SIGINT at once                  |                                          | stop INT start compile BOUNCE.WNM          | 130 | interrupted after [0-9]+ of 40 frames       | continues_alike
SIGTERM ends an export at once  |                                          | stop TERM f/frame0001.png export BOUNCE.REF --frames f --scale 8 | 130 | export interrupted; [0-9]+ pictures written to f | [ ! -e f/frame0039.png ] && no_temporaries f
# Every command counts the stopping signals from its first moment and exits 130; ffmpeg is
# stopped with it and its temporary removed, the old output kept.
SIGTERM stops ffmpeg            | has_ffmpeg && echo old >o.mp4            | stop TERM child export BOUNCE.REF -o o.mp4 | 130 | ^BOUNCE.REF: error: export interrupted; o.mp4 is left as it was$ | sleep 0.2; ! pgrep -f 'file:\.o\.mp4\.tmp' && no_temporaries && [ "$(cat o.mp4)" = old ]
SIGINT stops a WebM export      | has_ffmpeg                               | stop INT child export BOUNCE.REF -o o.webm | 130 | export interrupted                          | sleep 0.2; ! pgrep -f 'file:\.o\.webm\.tmp' && no_temporaries && [ ! -e o.webm ]
SIGHUP stops a GIF export       |                                          | stop HUP start export LONG.VDO -o o.gif    | 130 | ^LONG.VDO: error: export interrupted; o.gif is left as it was$ | [ ! -e o.gif ] && no_temporaries
SIGTERM at the start of info    |                                          | stop TERM start info LONG.VDO              | 130 | ^LONG.VDO: error: interrupted$            |
SIGTERM stops frames            |                                          | stop TERM start frames LOOP.WVF.txt        | 130 | ^LOOP.WVF.txt: interrupted$                 |
# A name too long for the system, or a loop of links, is a reason said, never an abort.
snapshots in a long name        | printf 'snap x\n' >s.keys                | korvand --keys s.keys --snapshot "$long"   | 2 | cannot make snapshot directory .*: File name too long$ |
snapshots in a link loop        | printf 'snap x\n' >s.keys; ln -s la lb; ln -s lb la | korvand --keys s.keys --snapshot la | 2 | cannot make snapshot directory la: Too many levels of symbolic links$ |
frames into a long name         |                                          | korvand export BOUNCE.REF --frames "$long" | 1 | cannot make the directory .*: File name too long$ |
init of a long name             |                                          | korvand init "$long"                       | 1 | cannot make the directory: File name too long$ |
init of a link loop             | ln -s la lb; ln -s lb la                 | korvand init la                            | 1 | ^la: cannot make the directory: Too many levels of symbolic links$ |
display in a long name          |                                          | korvand display "$long/X.WBJ" -o x.png     | 1 | error: cannot be read: File name too long$ | [ ! -e x.png ]
display of a link loop          | ln -s la lb; ln -s lb la                 | korvand display la -o x.png                | 1 | ^la: error: cannot be read: Too many levels of symbolic links$ | [ ! -e x.png ]
TABLE

finish
