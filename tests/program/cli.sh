#!/usr/bin/env bash
# The subcommands as a shell sees them: exit codes, one-line messages, and the files they write,
# read back by other programs where those are installed.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

# A video of two key frames: bands of 64 pixels in colours 1 to 5, shifted by one each row, then
# the same shifted by two; palette entry n is (n, 2n, 3n) in 6-bit steps.
python3 - <<'PY'
import struct
def frame(shift):
    data = b""
    for y in range(200):
        row = b"".join(bytes([((x + y + shift) % 5) + 1, 64]) for x in range(5))
        data += struct.pack("<H", len(row)) + row
    return struct.pack("<hhhhII", 0, 0, 320, 200, 0, len(data)) + data
palette = b"".join(bytes([n % 64, (2 * n) % 64, (3 * n) % 64]) for n in range(256))
with open("FILM.VDO", "wb") as f:
    f.write(struct.pack("<H", 2) + bytes(14) + palette + frame(0) + frame(2))
PY

expect "version" 0 "^korvand [0-9]" -- "$korvand" --version
for command in init info export play doc "doc export" "doc import"; do
  # shellcheck disable=SC2086
  expect "help $command" 0 "Usage" -- "$korvand" $command --help
done
expect "unknown option" 2 "^korvand: .*--bogus" -- "$korvand" --bogus
expect "unknown subcommand option" 2 "^korvand: .*--bogus" -- "$korvand" info --bogus FILM.VDO
[ "$("$korvand" export --bogus FILM.VDO 2>&1 | wc -l)" = 1 ] || fail "a usage error takes one line"

expect "info" 0 "frames: 2 \(2 key, 0 delta\)" -- "$korvand" info FILM.VDO
expect "info missing" 1 "^NONE.VDO: error: no such file$" -- "$korvand" info NONE.VDO
printf 'not a video' > TEXT.VDO
expect "info foreign" 1 "not a video file" -- "$korvand" info TEXT.VDO
expect "play missing" 1 "no such file" -- "$korvand" play NONE.VDO
expect "play without a display" 1 "no display|no window" -- env -u DISPLAY -u WAYLAND_DISPLAY \
  "$korvand" play FILM.VDO

expect "export no output" 2 "either -o" -- "$korvand" export FILM.VDO
expect "export both outputs" 2 "excludes" -- "$korvand" export FILM.VDO -o a.gif --frames d
expect "export unknown format" 2 "must end in" -- "$korvand" export FILM.VDO -o film.bmp
expect "export bad scale" 2 "" -- "$korvand" export FILM.VDO -o film.gif --scale 0
expect "export missing" 1 "no such file" -- "$korvand" export NONE.VDO -o none.gif
[ -e none.gif ] && fail "a failed export wrote none.gif"

expect "export gif" 0 "" -- "$korvand" export FILM.VDO -o film.gif --fps 5 --scale 2
[ "$(head -c 6 film.gif)" = "GIF89a" ] || fail "film.gif is no GIF"
expect "export png" 0 "" -- "$korvand" export FILM.VDO -o first.png
[ "$(head -c 4 first.png | tail -c 3)" = "PNG" ] || fail "first.png is no PNG"
expect "export frames" 0 "" -- "$korvand" export FILM.VDO --frames pictures
[ "$(ls pictures)" = "$(printf 'frame0000.png\nframe0001.png')" ] || fail "frames: $(ls pictures)"
# The page carries both frames as the PNGs --frame writes, and asks for nothing from elsewhere.
expect "export html" 0 "2 frames" -- "$korvand" export FILM.VDO -o film.html
for n in 0 1; do
  grep -qF "\"$(base64 -w0 "pictures/frame000$n.png")\"" film.html || fail "film.html lacks frame $n"
done
grep -qiE "(src|href)=\"?(https?:|//)|@import|fetch\(" film.html && fail "film.html reaches out"
expect "export htm" 2 "must end in .*html" -- "$korvand" export FILM.VDO -o film.htm

# The first GIF frame as ImageMagick decodes it, against the video's first picture.
if command -v identify >/dev/null && command -v convert >/dev/null; then
  [ "$(identify -format '%n %w %h\n' film.gif | head -1)" = "2 640 400" ] ||
    fail "identify: $(identify -format '%n %w %h\n' film.gif | head -1)"
  convert 'film.gif[0]' -depth 8 rgb:first.rgb
  python3 - <<'PY' || fail "the first GIF frame differs from the video's first picture"
data = open("first.rgb", "rb").read()
assert len(data) == 640 * 400 * 3, len(data)
for y in range(400):
    for x in range(640):
        n = ((x // 2 // 64) + y // 2) % 5 + 1
        want = bytes(c * 255 // 63 for c in (n, 2 * n, 3 * n))
        at = 3 * (y * 640 + x)
        assert data[at:at + 3] == want, (x, y, data[at:at + 3], want)
PY
else
  echo "skip: ImageMagick is not installed; the GIF is not read back"
fi

if command -v ffmpeg >/dev/null; then
  expect "export mp4" 0 "" -- "$korvand" export FILM.VDO -o film.mp4 --fps 10
  if command -v ffprobe >/dev/null; then
    got=$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=nb_read_frames,width,height -of csv=p=0 film.mp4)
    [ "$got" = "1280,800,2" ] || fail "ffprobe: $got"
  fi
else
  expect "export mp4 without ffmpeg" 1 "ffmpeg" -- "$korvand" export FILM.VDO -o film.mp4
  echo "skip: ffmpeg is not installed; MP4 export is checked for its message only"
fi

# The pipe to ffmpeg, with a stand-in that records its arguments and counts the bytes it reads:
# the output name reaches it as one argument however odd, and never through a shell.
mkdir fake
# It writes the smallest whole WebM file (an empty header and a one-byte segment), unless
# FAKE_CUT asks it to stop short and still exit 0, as ffmpeg does on a full disk.
cat > fake/ffmpeg <<'SH'
#!/usr/bin/env bash
printf '%s\n' "$@" > "$FAKE_LOG"
wc -c | tr -d ' ' >> "$FAKE_LOG"
out=${!#}
if [ -n "${FAKE_CUT:-}" ]; then
  printf '\x1a\x45\xdf\xa3\x80\x18\x53\x80\x67\x88\x00' >"${out#file:}"
else
  printf '\x1a\x45\xdf\xa3\x80\x18\x53\x80\x67\x81\x00' >"${out#file:}"
fi
SH
chmod +x fake/ffmpeg
odd='-film $(touch pwned); x.webm'
expect "export through ffmpeg" 0 "" -- env PATH="$work/fake:$PATH" FAKE_LOG="$work/ffmpeg.log" \
  "$korvand" export FILM.VDO -o "$odd" --scale 2 --fps 4
[ -e pwned ] && fail "the output name went through a shell"
# ffmpeg writes a temporary beside the output, which then replaces the output.
grep -qF -- "file:.$odd.tmp" ffmpeg.log || fail "ffmpeg did not get the output name: $(cat ffmpeg.log)"
[ -e "$odd" ] || fail "the output of ffmpeg was not put in place"
# Its exit status alone is not trusted: a file that is not whole leaves the old one in place.
cp -- "$odd" kept.webm
expect "ffmpeg's cut-off file" 1 "not whole \(cut off: 11 bytes of 18\); .* is left as it was" -- \
  env PATH="$work/fake:$PATH" FAKE_LOG="$work/ffmpeg.log" FAKE_CUT=1 \
  "$korvand" export FILM.VDO -o "$odd" --scale 2 --fps 4
cmp -s -- "$odd" kept.webm || fail "the cut-off file replaced the output"
ls -A | grep -q '\.tmp[0-9]*$' && fail "a temporary was left: $(ls -A)"
grep -qx "640x400" ffmpeg.log || fail "ffmpeg did not get the frame size"
grep -qx "webm" ffmpeg.log || fail "ffmpeg was not asked for WebM"
[ "$(tail -1 ffmpeg.log)" = $((2 * 640 * 400 * 3)) ] || fail "ffmpeg read $(tail -1 ffmpeg.log) bytes"
printf '#!/bin/sh\nexit 1\n' > fake/ffmpeg
expect "ffmpeg failing" 1 "ffmpeg" -- env PATH="$work/fake:$PATH" "$korvand" export FILM.VDO -o f.mp4

# Every document of the tree through text and back, byte for byte.
while IFS= read -r -d '' document; do
  name=$(basename "$document")
  "$korvand" doc export "$document" -o "$name.txt" || { fail "doc export $name"; continue; }
  "$korvand" doc import "$name.txt" -o "back-$name" || { fail "doc import $name"; continue; }
  cmp -s "$document" "back-$name" || fail "$name does not come back byte for byte"
done < <(find "$source_dir/data" "$source_dir/tests" -type f \
  \( -iname '*.wbj' -o -iname '*.wnm' -o -iname '*.wvf' \) -print0)

printf 'korvand object document\naction:\n| MODE 0\nbogus line\n' > BROKEN.txt
expect "doc import fault" 1 "^BROKEN.txt:4:1: error: " -- "$korvand" doc import BROKEN.txt
[ -e BROKEN.WBJ ] && fail "a failed import wrote BROKEN.WBJ"
printf 'korvand frame document\ndetails:\n| X = 1\n' > STEP.txt
expect "doc import default name" 0 "" -- "$korvand" doc import STEP.txt
[ -s STEP.WVF ] || fail "doc import did not write STEP.WVF"
expect "doc export to stdout" 0 "^\| X = 1$" -- "$korvand" doc export STEP.WVF
expect "doc export wrong kind" 2 "not a .WBJ" -- "$korvand" doc export STEP.txt
expect "doc import missing" 1 "NONE.txt: error: no such file" -- "$korvand" doc import NONE.txt
expect "doc without command" 2 "" -- "$korvand" doc

finish
