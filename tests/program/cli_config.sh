#!/usr/bin/env bash
# korvand config: every entry of KORVAND.CFG set to a value unlike the default reads back as
# stored and leaves the file the configuration screen would save (the field's bytes, zeros after
# the value, nothing else changed); values the screen refuses are refused with the reason.
set -u
korvand=$1
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"
# shellcheck source=fault_table.bash
source "$(dirname "$0")/fault_table.bash"

"$korvand" init ws >/dev/null || fail "init"
cd ws || exit 1
cp KORVAND.CFG default.cfg

# field FILE OFFSET SIZE TEXT: the field holding TEXT, zeros after it.
field() {
  printf '%s' "$4" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
  dd if=/dev/zero of="$1" bs=1 seek=$(($2 + ${#4})) count=$(($3 - ${#4})) conv=notrunc 2>/dev/null
}

# name (as typed) | value typed | value stored | offset | field size | key in the listing
while IFS='|' read -r name typed stored offset size key; do
  [ -z "$name" ] && continue
  cp default.cfg KORVAND.CFG
  expect "set $name" 0 "" -- "$korvand" config "$name" -- "$typed"
  got=$("$korvand" config "$name")
  [ "$got" = "$stored" ] || fail "$name reads back [$got], wanted [$stored]"
  cp default.cfg wanted.cfg
  field wanted.cfg "$offset" "$size" "$stored"
  cmp -s KORVAND.CFG wanted.cfg || fail "$name: the file is not the one the screen saves"
  "$korvand" config | grep -qxF "$(printf '%-17s%s' "$key" "$stored")" ||
    fail "$name: no line for $key in the listing"
done <<'CASES'
object-color|123|123|0|8|object-color
Object luster|2|2|8|8|object-luster
OBJECT_QUALITY|-e|-e|16|8|object-quality
system-draw-mode|15|15|24|8|system-draw-mode
System wire mode:|y|Y|32|8|system-wire-mode
system-fast-mode|Y|Y|40|8|system-fast-mode
playback-speed|33|33|48|8|playback-speed
prompt-on-save|n|N|56|8|prompt-on-save
Prompt on exit|N|N|64|8|prompt-on-exit
mouse-driver|n|N|72|8|mouse-driver
work-directory|c:\work1|C:\WORK1|80|32|work-directory
Video directory|D:\KORVAND\VIDEO|D:\KORVAND\VIDEO|112|32|video-directory
work-directory|/tmp/Abs Dir|/tmp/Abs Dir|80|32|work-directory
CASES
no_temporaries || fail "a temporary of the save is left"

# An empty value is what the screen leaves after Ctrl-Y.
cp default.cfg KORVAND.CFG
expect "empty value" 0 "" -- "$korvand" config object-quality ""
[ -z "$("$korvand" config object-quality)" ] || fail "empty object-quality"

expect "listing" 0 '^playback-speed   10$' -- "$korvand" config
cp default.cfg KORVAND.CFG
expect "listing" 0 '^work-directory   C:\\$' -- "$korvand" config
# Every line of the listing, given back to config, sets what it shows.
"$korvand" config | while read -r key value; do
  "$korvand" config "$key" "$value" || fail "the listing's line [$key $value] does not set it"
done
cmp -s KORVAND.CFG default.cfg || fail "the listing given back changed KORVAND.CFG"

base=$PWD
run_table <<'TABLE'
digits only         |  | korvand config object-color 1a    | 2 | korvand: error: Object color takes a whole number of at most 3 digits, not "1a"$ | cmp -s KORVAND.CFG default.cfg
too long            |  | korvand config playback-speed 100 | 2 | Playback speed takes a whole number of at most 2 digits, not "100" | cmp -s KORVAND.CFG default.cfg
one digit           |  | korvand config object-luster 12   | 2 | Object luster takes one digit |
real number         |  | korvand config object-quality 1.5 | 2 | Object quality takes a number of at most 2 characters |
yes or no           |  | korvand config mouse-driver yes   | 2 | Mouse driver takes Y or N, not "yes" |
letter first        |  | korvand config work-directory 1:\\ | 2 | Work directory takes a directory of at most 31 characters |
# What every display and compile would refuse later is refused now, and check reports it.
color range         |  | korvand config object-color 999   | 2 | Object color takes a whole number from 0 to 255, not "999" | cmp -s KORVAND.CFG default.cfg
luster range        |  | korvand config object-luster 9    | 2 | Object luster takes a whole number from 0 to 2, not "9" | cmp -s KORVAND.CFG default.cfg
quality range       |  | korvand config object-quality 99  | 2 | Object quality takes a number from 0 to below 10, not "99" | cmp -s KORVAND.CFG default.cfg
negative quality    |  | korvand config object-quality -1  | 2 | Object quality takes a number from 0 to below 10 |
points and wires    | korvand config system-draw-mode 0 | korvand config system-wire-mode Y | 2 | System draw mode 0 \(points\) and System wire mode Y \(wire frames\) do not go together |
a bad one mended    | printf 9 > nine; dd if=nine of=KORVAND.CFG bs=1 seek=8 conv=notrunc 2>/dev/null | korvand config object-color 7 | 0 | | [ "$(korvand config object-color)" = 7 ]
check tells it      | printf 9 > nine; dd if=nine of=KORVAND.CFG bs=1 seek=8 conv=notrunc 2>/dev/null | korvand check KORVAND.CFG | 1 | KORVAND.CFG: error: Object luster: "9" is not a whole number from 0 to 2: every display and compile stops at it |
absolute, printable |  | korvand config work-directory $'/tmp/a\tb' | 2 | Work directory takes an absolute path of printable characters |
absolute, too long  |  | korvand config video-directory /tmp/a-directory-name-far-too-long | 2 | Video directory takes a directory of at most 31 characters |
no dot              |  | korvand config video-directory C:\\A.B | 2 | not "C:.*A.B" |
no such setting     |  | korvand config colour 5           | 2 | no setting "colour" in KORVAND.CFG; the names are object-color, |
no KORVAND.CFG      | rm KORVAND.CFG | korvand config      | 1 | no KORVAND.CFG in .* \(korvand init makes a workspace\) |
too many            |  | korvand config object-color 1 2   | 2 | |
doc export points   |  | korvand doc export KORVAND.CFG    | 2 | korvand config shows and changes its settings |
lower-case file     | mv KORVAND.CFG korvand.cfg | korvand config object-color 9 | 0 | | [ ! -e KORVAND.CFG ] && [ "$(korvand config object-color)" = 9 ]
TABLE
finish
