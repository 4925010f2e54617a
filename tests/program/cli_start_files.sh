#!/usr/bin/env bash
# Damaged start-up files are read as ever, but said: every command that reads them warns on
# stderr with the file and what is wrong, and korvand check tells all of it (status 1; 0 for a
# sound file). An object file cut short says where it ends.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"
# shellcheck source=fault_table.bash
source "$(dirname "$0")/fault_table.bash"

base=$work/base
"$korvand" init "$base" >/dev/null || fail "init"
cd "$base" || exit 1
for name in GLOBE.WBJ MOON.WBJ FLOOR.WBJ ORBIT.WNM; do import_example "$name.txt"; done
rm -f -- *.txt
sed 's/^frames: 40/frames: 2/' <("$korvand" doc export ORBIT.WNM) >ORBIT.WNM.txt
rm ORBIT.WNM
"$korvand" display GLOBE.WBJ -o picture.png >/dev/null || fail "display"
cd "$work" || exit 1

# patch FILE OFFSET BYTE...: bytes (octal escapes for printf) written over the file at OFFSET.
patch() {
  local file=$1 offset=$2
  shift 2
  printf "$(printf '\\%s' "$@")" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}
cut_to() { head -c "$2" "$1" >cut && mv cut "$1"; }
# All bits set: no field ends, every colour is out of range.
noise() { head -c "$2" /dev/zero | tr '\0' '\377' >"$1"; }

W=': warning:'
run_table <<TABLE
# name | arrange | command | status | message | then
sound files         |  | korvand display GLOBE.WBJ | 0 | drawn | ! grep -q warning <<<"\$got"
check sound         |  | korvand check KORVAND.CFG KORVAND.RGB KORVAND.FNF | 0 | | [ -z "\$got" ]
empty CFG           | : >KORVAND.CFG | korvand display GLOBE.WBJ | 0 | ^KORVAND.CFG$W the file is empty, 192 expected: what is missing reads as empty settings and black colours$ | [ -s GLOBE.png ]
short CFG           | cut_to KORVAND.CFG 100 | korvand display GLOBE.WBJ | 0 | ^KORVAND.CFG$W the file has 100 bytes, 192 expected |
PNG as CFG          | cp picture.png KORVAND.CFG | korvand display GLOBE.WBJ | 0 | ^KORVAND.CFG$W Object color: "\\\\x89PNG\\\\x0D\\\\x0A\\\\x1A\\\\x0A" fills its 8 bytes with no end$ | grep -q "bytes after the first 192 are not read" <<<"\$got"
noise CFG, capped   | noise KORVAND.CFG 192 | korvand display GLOBE.WBJ | 0 | ^KORVAND.CFG$W 9 faults more \\(korvand check KORVAND.CFG tells them all\\)$ |
lower-case switch   | patch KORVAND.CFG 32 171 | korvand display GLOBE.WBJ | 0 | ^KORVAND.CFG$W System wire mode: "y" is not Y or N$ |
long number         | patch KORVAND.CFG 0 61 61 61 61 | korvand check KORVAND.CFG | 1 | ^KORVAND.CFG: error: Object color: "1111" is not a whole number of at most 3 digits$ |
colour above 63     | patch KORVAND.CFG 144 100 | korvand check KORVAND.CFG | 1 | ^KORVAND.CFG: error: environment colours above 63, shown as their low six bits: Page open red 64$ |
lower-case name     | mv KORVAND.CFG korvand.cfg; : >korvand.cfg | korvand display GLOBE.WBJ | 0 | ^korvand.cfg$W the file is empty |
short RGB           | cut_to KORVAND.RGB 700 | korvand display GLOBE.WBJ | 0 | ^KORVAND.RGB$W the file has 700 bytes, 768 expected: the colours that are missing read as black$ |
RGB above 63        | patch KORVAND.RGB 31 100 | korvand check KORVAND.RGB | 1 | ^KORVAND.RGB: error: components above 63, shown as their low six bits: colour 10 green 64$ |
PNG as FNF          | cp picture.png KORVAND.FNF | korvand display GLOBE.WBJ | 0 | ^KORVAND.FNF$W line 1 is no glyph line and ends the font: it has no glyphs$ |
empty FNF           | : >KORVAND.FNF | korvand check KORVAND.FNF | 1 | ^KORVAND.FNF: error: the file is empty: the font has no glyphs$ |
missing file        | rm KORVAND.RGB | korvand check KORVAND.RGB | 1 | ^KORVAND.RGB: error: no such file$ |
empty object        | : >MOON.WBJ | korvand compile ORBIT.WNM.txt | 1 | ^MOON.WBJ: error: the file ends in the header$ | [ ! -e ORBIT.VDO ]
object cut in part  | cut_to MOON.WBJ 220 | korvand compile ORBIT.WNM.txt | 1 | ^MOON.WBJ: error: the file ends in part 1$ |
# The compile reads an object's parts alone: a file cut after them compiles, its own check tells.
object cut after    | cut_to MOON.WBJ 1000 | korvand check ORBIT.WNM.txt | 0 | |
object cut, alone   | cut_to MOON.WBJ 1000 | korvand check MOON.WBJ | 1 | ^MOON.WBJ: error: the file ends in the colour chart$ |
TABLE
finish
