#!/usr/bin/env bash
# What the command line refuses before any work: time details the compile would misread (each at
# its place in the text), files that are no document, outputs in a directory that is not there,
# a frame rate out of range. And what export writes: a GIF that is one, pictures numbered from 0
# like COUNT, video that keeps the pixels, a summary line.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

import_example BALL.WBJ.txt
cat >TWO.WNM.txt <<'TEXT'
korvand animation document
video: TWO
start time: 0
time increment: 1
frames: 2
object: BALL
| COMPILE
camera:
| POSITION 0, 0, -10
TEXT
"$korvand" compile TWO.WNM.txt >/dev/null || fail "compile TWO.WNM.txt"

# One animation a faulty time detail, named after the row that checks it.
time_detail() {
  sed "s/^$2: .*/$2: $3/" TWO.WNM.txt >"$1.WNM.txt"
}
time_detail FABC frames abc
time_detail FZERO frames 0
time_detail FNEG frames -3
time_detail FHALF frames 2.5
time_detail FBIG frames 12345
time_detail IX "time increment" x
time_detail SZERO "start time" zero
time_detail SHUGE "start time" 1E39
time_detail GOOD "start time" -1.5e-2
"$korvand" doc import FHALF.WNM.txt >/dev/null || fail "import FHALF.WNM.txt"

cp TWO.VDO TOYS.VDO
cp TWO.VDO video.dat
"$korvand" export TWO.VDO -o TWO.png >/dev/null || fail "export TWO.png"
head -c 2000 /dev/urandom >NOISE
cp TWO.WNM.txt TEXT.WNM

check_rows <<'ROWS'
1	FABC.WNM.txt:5:9: error: frames: "abc" is not a whole number from 1 to 9999	check FABC.WNM.txt
1	FZERO.WNM.txt:5:9: error: frames: "0" is not a whole number from 1 to 9999	check FZERO.WNM.txt
1	FNEG.WNM.txt:5:9: error: frames: "-3" is not a whole number from 1 to 9999	check FNEG.WNM.txt
1	FHALF.WNM.txt:5:9: error: frames: "2.5" is not a whole number from 1 to 9999	check FHALF.WNM.txt
1	FBIG.WNM.txt:5:9: error: frames: "12345" is not a whole number from 1 to 9999	check FBIG.WNM.txt
1	IX.WNM.txt:4:17: error: time increment: "x" is not a number (such as 0, 0.25, -1.5 or 2E-3)	check IX.WNM.txt
1	SZERO.WNM.txt:3:13: error: start time: "zero" is not a number (such as 0, 0.25, -1.5 or 2E-3)	check SZERO.WNM.txt
1	SHUGE.WNM.txt:3:13: error: start time: "1E39" is too large: at most 3.4E38	check SHUGE.WNM.txt
# The document file has no lines of its own: the field is named as the editor shows it.
1	FHALF.WNM: error: Number of frames: "2.5" is not a whole number from 1 to 9999	check FHALF.WNM
1	FHALF.WNM.txt:5:9: error: frames: "2.5" is not a whole number from 1 to 9999	compile FHALF.WNM.txt
# Files that are no document.
1	TOYS.VDO: error: a video, not a document; korvand info/play/export read it	check TOYS.VDO
1	TOYS.VDO: error: a video, not a document; korvand info/play/export read it	compile TOYS.VDO
1	video.dat: error: a video, not a document; korvand info/play/export read it	display video.dat
1	TOYS.VDO: error: a video, not a document; korvand info/play/export read it	doc import TOYS.VDO
1	TWO.png: error: a PNG picture, not a document	check TWO.png
1	TWO.png: error: a PNG picture, not a document	frames TWO.png
1	NOISE: error: not a document's text form but a binary file (korvand doc export writes the text of a .WBJ, .WNM or .WVF)	check NOISE
1	TEXT.WNM: error: the text form of a document, not a .WNM file: name it TEXT.WNM.txt (korvand doc import makes the .WNM)	check TEXT.WNM
# Outputs in a directory that is not there, refused before the work.
1	korvand: error: cannot write none/X.VDO: the directory none does not exist	compile TWO.WNM.txt -o none/X.VDO
1	korvand: error: cannot write none/x.gif: the directory none does not exist	export TWO.VDO -o none/x.gif
1	korvand: error: cannot write none/x.mp4: the directory none does not exist	export TWO.VDO -o none/x.mp4
1	korvand: error: cannot write none/b.png: the directory none does not exist	display BALL.WBJ -o none/b.png
1	korvand: error: cannot write none/b.txt: the directory none does not exist	doc export BALL.WBJ -o none/b.txt
1	korvand: error: cannot write TWO.png/b.png: TWO.png is not a directory	display BALL.WBJ -o TWO.png/b.png
1	korvand: error: cannot make the directory none/f: the directory none does not exist	export TWO.VDO --frames none/f
2	korvand: error: --fps: frames a second from 0.1 to 100, not 0 (see korvand export --help)	export TWO.VDO -o x.gif --fps 0
2	korvand: error: --fps: frames a second from 0.1 to 100, not 1000 (see korvand export --help)	export TWO.VDO -o x.gif --fps 1000
ROWS

expect "a good start time" 0 "" -- "$korvand" check GOOD.WNM.txt
[ ! -e none ] || fail "a refused output made its directory"

# A GIF is a GIF, whatever wrote it.
expect "display as GIF" 0 "^ball.gif: drawn in" -- "$korvand" display BALL.WBJ -o ball.gif
expect "export as GIF" 0 "" -- "$korvand" export TWO.VDO -o two.gif
for gif in ball.gif two.gif; do
  [ "$(head -c 6 "$gif")" = GIF89a ] || fail "$gif is no GIF: $(head -c 8 "$gif" | od -An -c)"
done

summary='^TWO\.VDO: 2 frames → two\.gif \(scale 1, 320 × 200\) in [0-9]+\.[0-9] s$'
expect "export summary" 0 "$summary" -- "$korvand" export TWO.VDO -o two.gif
expect "PNG summary" 0 '^TWO\.VDO: frame 0 → one\.png \(scale 2, 640 × 400\) in ' -- \
  "$korvand" export TWO.VDO -o one.png --scale 2

# The pictures are numbered from 0, as COUNT counts the frames.
expect "frames summary" 0 '^TWO\.VDO: 2 frames → f/frame0000\.png to frame0001\.png \(scale 1' -- \
  "$korvand" export TWO.VDO --frames f
[ "$(ls f)" = "$(printf 'frame0000.png\nframe0001.png')" ] || fail "frames: $(ls f)"

# Video keeps the pixels: frame 0 against the PNG export, with no scale given.
if command -v ffmpeg >/dev/null; then
  expect "MP4 summary" 0 '^TWO\.VDO: 2 frames → two\.mp4 \(scale 4, 1280 × 800\) in ' -- \
    "$korvand" export TWO.VDO -o two.mp4
  expect "WebM export" 0 "" -- "$korvand" export TWO.VDO -o two.webm
  "$korvand" export TWO.VDO -o four.png --scale 4 >/dev/null || fail "export four.png"
  for video in two.mp4 two.webm; do
    psnr=$(ffmpeg -hide_banner -i "$video" -i four.png -lavfi \
      "[0:v]trim=end_frame=1,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
      grep -o 'average:[0-9.inf]*' | cut -d: -f2)
    case $psnr in
      inf) ;;
      [0-9]*) awk -v p="$psnr" 'BEGIN { exit !(p >= 45) }' || fail "$video: frame 0 at $psnr dB" ;;
      *) fail "$video: no PSNR measured" ;;
    esac
  done
fi

finish
