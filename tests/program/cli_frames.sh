#!/usr/bin/env bash
# korvand frames and the frame language's files, key scripts and the smaller faults of the
# command line: each a case of command, fault and outcome, the files' bytes checked after.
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
"$korvand" compile BOUNCE.WNM --frames 0-9 -o B.VDO >/dev/null || fail "compile B"
rm -f ./*.VAR
# frame DOC LINE...: a frame document's text form
frame() {
  local doc=$1
  shift
  printf 'korvand frame document\ndetails:\n' >"$doc"
  printf '| %s\n' "$@" >>"$doc"
}
frame CFG.WVF.txt 'SCREEN 3' 'SAVE "KORVAND.CFG"'
frame RGB.WVF.txt 'SCREEN 3' 'SAVE "KORVAND.RGB" DELTA'
frame DELCFG.WVF.txt 'DELETE "KORVAND.CFG"'
frame DELBALL.WVF.txt 'DELETE "BALL.WBJ"'
frame NEWDOC.WVF.txt 'SAVE "NEW.WNM"'
frame X.WVF.txt 'SCREEN 3' 'SAVE "X"'
frame B99.WVF.txt 'LOAD "B" FRAME 99'
frame NONE.WVF.txt 'LOAD "NONE" FRAME 0'
frame B65536.WVF.txt 'LOAD "B" FRAME 65536'
frame MOVE.WVF.txt 'SCREEN 3' 'MOVE 64000, 0'
frame MOVEBACK.WVF.txt 'SCREEN 3' 'MOVE -64000, 0'
frame CHART.WVF.txt 'CHART 17 = 255, 64, 100' 'SAVECHART'
frame DELTA.WVF.txt 'SCREEN 20' 'SAVE "M" DELTA' 'SCREEN 30' 'SAVE "M"' 'SCREEN 20' 'PIXEL 5,5=40' \
  'SAVE "M" DELTA'
frame THIRD.WVF.txt 'SCREEN 20' 'PIXEL 5,5=40'
frame LOADDEL.WVF.txt 'LOAD "B" FRAME 9' 'LOADCHART "B"' 'DELETE "B"'
head -c 20000 B.VDO >CUT.VDO
printf 'key Esc\nkey y\n' >keys
printf '\xEF\xBB\xBFkey Esc\nkey y\n' >bom-keys
printf 'snap %0300d\nkey Esc\nkey y\n' 0 >long-name-keys
printf 'key F1\nwait 100\nkey Esc\nkey Esc\nkey y\n' >help-keys
mkdir sub
cd "$work" || exit 1

# ffmpeg is there, or the case is skipped.
has_ffmpeg() {
  command -v ffmpeg >/dev/null || return 77
}

run_table <<'TABLE'
# The frame language writes and deletes videos only; everything else stays byte for byte.
# name                          | arrange                              | command                                       | status | message                                        | then
SAVE onto the settings          |                                      | korvand frames CFG.WVF.txt                    | 1 | ^CFG.WVF.txt:4:3: error: KORVAND.CFG is a start-up file$ | cmp -s KORVAND.CFG ../base/KORVAND.CFG
SAVE DELTA onto the chart       |                                      | korvand frames RGB.WVF.txt                    | 1 | KORVAND.RGB is a start-up file                 | cmp -s KORVAND.RGB ../base/KORVAND.RGB
DELETE of the settings          |                                      | korvand frames DELCFG.WVF.txt                 | 1 | KORVAND.CFG is a start-up file                 | cmp -s KORVAND.CFG ../base/KORVAND.CFG
DELETE of an object             |                                      | korvand frames DELBALL.WVF.txt                | 1 | BALL.WBJ is a document, not a video            | cmp -s BALL.WBJ ../base/BALL.WBJ
SAVE to a document's name       |                                      | korvand frames NEWDOC.WVF.txt                 | 1 | NEW.WNM is a document, not a video             | [ ! -e NEW.WNM ]
SAVE onto a text file           | echo hi >X.VDO                       | korvand frames X.WVF.txt                      | 1 | ^X.WVF.txt:4:3: error: X.VDO is not a video file$     | [ "$(cat X.VDO)" = hi ]
SAVE onto a damaged video       | mv CUT.VDO X.VDO                     | korvand frames X.WVF.txt                      | 1 | X.VDO is damaged from byte [0-9]+$             | cmp -s X.VDO ../base/CUT.VDO
SAVE onto an empty file         | : >X.VDO                             | korvand frames X.WVF.txt                      | 0 |                                                | [ "$(korvand info X.VDO | sed -n 's/^frames: \([0-9]*\).*/\1/p')" = 1 ]
LOAD past the end               |                                      | korvand frames B99.WVF.txt                    | 1 | ^B99.WVF.txt:3:3: error: B.VDO holds frames 0 to 9, not frame 99$ |
LOAD of no file                 |                                      | korvand frames NONE.WVF.txt                   | 1 | ^NONE.WVF.txt:3:3: error: file not found \(NONE.VDO is not there\)$ |
LOAD past 16 bits               |                                      | korvand frames B65536.WVF.txt                 | 1 | B.VDO holds frames 0 to 9, not frame 65536$    |
LOAD behind the damage          | mv CUT.VDO B.VDO                     | korvand frames B99.WVF.txt                    | 1 | holds frame 0 alone before its damage from byte [0-9]+, not frame 99$ |
MOVE too far right              |                                      | korvand frames MOVE.WVF.txt                   | 1 | ^MOVE.WVF.txt:4:3: error: Move displacement too large$ |
MOVE too far left               |                                      | korvand frames MOVEBACK.WVF.txt               | 1 | Move displacement too large$                   |
CHART values the chart lacks    |                                      | korvand frames CHART.WVF.txt                  | 1 | ^CHART.WVF.txt:3:3: error: Chart values 0 to 63$      | cmp -s KORVAND.RGB ../base/KORVAND.RGB && korvand check KORVAND.RGB
# The delta after a key frame plays the picture it was saved from.
delta after a key frame         |                                      | korvand frames DELTA.WVF.txt                  | 0 |                                                | korvand export M.VDO --frame 2 -o a.png -q && korvand frames THIRD.WVF.txt -o b.png -q && cmp -s a.png b.png
# Key scripts: a directory or a FIFO is no script; a byte-order mark is no command; a snapshot
# that cannot be written fails the run; a FIFO as the help does not hang F1.
keys from a directory           |                                      | korvand --keys sub --snapshot snaps           | 2 | ^korvand: error: cannot read key script sub: is a directory$ |
keys from a FIFO                | mkfifo fifo                          | timeout 20 "$korvand" --keys fifo --snapshot snaps | 2 | ^korvand: error: cannot read key script fifo: not a regular file$ |
keys after a byte-order mark    |                                      | korvand --keys bom-keys --snapshot snaps      | 0 |                                                |
a snapshot that cannot be made  |                                      | korvand --keys long-name-keys --snapshot snaps | 1 | ^korvand: 1 of 1 snapshots could not be written to snaps$ |
every snapshot failing          | echo x >snaps                        | korvand --keys keys --snapshot snaps          | 2 | cannot make snapshot directory snaps           |
the help as a FIFO              | rm korvand.hlp; mkfifo korvand.hlp   | timeout 20 "$korvand" --keys help-keys --snapshot snaps | 0 |                              | [ -p korvand.hlp ]
# -v tells what each statement did to a file, and export each frame written, counted from 0;
# config -v the old value and the new, -q no warnings.
frames -v of saves              |                                      | korvand frames DELTA.WVF.txt -v               | 0 | ^DELTA.WVF.txt:9:3: note: frame 2 of M.VDO saved \(its changes\)$ | grep -qx 'DELTA.WVF.txt:4:3: note: frame 0 of M.VDO saved (a whole frame)' <<<"$got" && grep -qx 'DELTA.WVF.txt:6:3: note: frame 1 of M.VDO saved (a whole frame)' <<<"$got"
frames -v of loads and deletes  |                                      | korvand frames LOADDEL.WVF.txt -v             | 0 | ^LOADDEL.WVF.txt:3:3: note: frame 9 of B.VDO loaded$ | grep -qx 'LOADDEL.WVF.txt:4:3: note: colour chart loaded from B.VDO' <<<"$got" && grep -qx 'LOADDEL.WVF.txt:5:3: note: B.VDO deleted' <<<"$got" && [ ! -e B.VDO ]
export -v of pictures           |                                      | korvand export B.VDO --frames fr -v           | 0 | ^export: frame 9 written to fr/frame0009.png$  | grep -qx 'export: frame 0 written to fr/frame0000.png' <<<"$got" && [ "$(grep -c '^export: frame' <<<"$got")" = 10 ]
export -v of one frame          |                                      | korvand export B.VDO --frame 3 -o x.png -v    | 0 | ^export: frame 3 written to x.png$             | [ -s x.png ]
config -v of a change           | korvand config playback-speed 12 -q  | korvand config playback-speed 20 -v           | 0 | ^playback-speed: 12 → 20$                      | [ "$(korvand config playback-speed)" = 20 ]
config -q of a damaged chart    | head -c 100 ../base/KORVAND.RGB >KORVAND.RGB | korvand config playback-speed -q      | 0 | ^[0-9]+$                                       | [ "$(printf '%s\n' "$got" | wc -l)" = 1 ]
# info tells how long the video plays at the Playback speed setting, also as JSON.
info for people                 | korvand config playback-speed 20 >/dev/null | korvand info B.VDO               | 0 | ^size: 320 × 200 pixels$                       | grep -qx 'frame rate: 20.0 frames/s (the Playback speed setting)' <<<"$got" && grep -qx 'duration: 0.50 s' <<<"$got"
info as JSON                    | korvand config playback-speed 20 >/dev/null | korvand info B.VDO --format json | 0 | ^\{"file": "B.VDO", "frames": 10, .*"width": 320, "height": 200, "frames_per_second": 20.000, "duration_seconds": 0.500, .*"damage": null\}$ |
info of damage as JSON          | head -c 15000 B.VDO >C.VDO           | korvand info C.VDO --format json              | 1 | "frames": 1, .*"damage": "damaged from byte    |
# --frames DIR replaces an earlier export's pictures only when asked, and then all of them;
# GIF rates between hundredths of a second are told; /dev/null takes a dry run.
frames over an earlier export   | korvand export B.VDO --frames fr -q  | korvand export B.VDO --frames fr              | 2 | ^korvand: error: fr holds 10 pictures of an earlier export \(frame0000.png to frame0009.png\): give --force | [ -e fr/frame0009.png ]
frames --force                  | korvand export B.VDO --frames fr -q; touch fr/frame0012.png fr/notes.txt | korvand export B.VDO --frames fr --force -q | 0 | | [ ! -e fr/frame0012.png ] && [ -e fr/frame0009.png ] && [ -e fr/notes.txt ]
GIF rate it cannot hold         |                                      | korvand export B.VDO -o b.gif --fps 30        | 0 | ^export: a GIF counts its frame delays in hundredths of a second: 30.0 frames/s \(--fps\) plays at 33.3 frames/s$ | [ -s b.gif ]
GIF rate it holds               |                                      | korvand export B.VDO -o b.gif --fps 25 -q     | 0 | ^$                                             | [ -s b.gif ]
export as a dry run             |                                      | korvand export B.VDO -o /dev/null             | 0 | 10 frames → /dev/null \(a dry run: nothing written\) | [ -c /dev/null ] && no_temporaries /dev
dry run of a damaged video      | head -c 15000 B.VDO >C.VDO           | korvand export C.VDO -o /dev/null             | 1 | ^C.VDO: error: damaged from byte                       | [ -c /dev/null ]
display as a dry run            |                                      | korvand display BALL.WBJ -o /dev/null         | 0 |                                                | [ -c /dev/null ] && no_temporaries /dev
frames as a dry run             |                                      | korvand frames THIRD.WVF.txt -o /dev/null -q  | 0 |                                                | [ -c /dev/null ] && no_temporaries /dev
doc export as a dry run         |                                      | korvand doc export BALL.WBJ -o /dev/null      | 0 |                                                | [ -c /dev/null ]
doc import as a dry run         | korvand doc export BALL.WBJ -o B.txt | korvand doc import B.txt -o /dev/null -q      | 0 |                                                | [ -c /dev/null ] && [ ! -e B.WBJ ]
compile into /dev/null          |                                      | korvand compile BOUNCE.WNM -o /dev/null       | 2 | -o takes NAME.VDO                              | [ -c /dev/null ]
# The smaller ones.
compile onto a FIFO             | mkfifo F.VDO                         | timeout 20 "$korvand" compile BOUNCE.WNM -o F.VDO | 2 | not a regular file \(a FIFO\)          | [ -p F.VDO ]
doc export onto the help        |                                      | korvand doc export BALL.WBJ -o korvand.hlp    | 2 | would replace the start-up file korvand.hlp$   | cmp -s korvand.hlp ../base/korvand.hlp
doc export onto the lexicon     |                                      | korvand doc export BALL.WBJ -o KORVAND.LEX    | 2 | would replace the start-up file korvand.lex$   | cmp -s korvand.lex ../base/korvand.lex
doc export onto the line store  | echo lines >KORVAND.TXT              | korvand doc export BALL.WBJ -o KORVAND.TXT    | 2 | would replace the start-up file KORVAND.TXT$   | [ "$(cat KORVAND.TXT)" = lines ]
one whole frame before damage   | head -c 15000 B.VDO >C.VDO           | korvand info C.VDO                            | 1 | record 2 is cut off or broken, the frame before it is whole$ |
an object that is a directory   | mkdir D; cp BOUNCE.WNM TILES.WBJ D; mkdir D/BALL.WBJ | korvand compile D/BOUNCE.WNM -o D/B.VDO | 1 | BALL.WBJ beside BOUNCE.WNM is a directory, not an object file$ | [ ! -e D/B.VDO ]
ffmpeg without PATH             | has_ffmpeg                           | env -i "$korvand" export B.VDO -o b.mp4 -q | 0 |                                                | [ -s b.mp4 ]
TABLE

# A command waiting for standard input that never comes (a pipe left open) still stops at a
# signal, with 130.
cd "$work" && rm -rf case && cp -a "$base" case && cd case || exit 1
exec 3< <(exec sleep 30 2>/dev/null)
writer=$!
"$korvand" check - <&3 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 400); do
  [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$korvand")" ] && break
  sleep 0.005
done
sleep 0.2
kill -TERM "$pid"
wait "$pid"
status=$?
exec 3<&-
kill "$writer" 2>/dev/null
[ "$status" = 130 ] || fail "check - on an open pipe, SIGTERM: status $status, wanted 130"

finish
