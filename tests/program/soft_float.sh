#!/usr/bin/env bash
# The software floating-point program beside korvand compiles the gallery's animations of drawing
# modes 1 to 99 to the very same bytes, and stops an animation that uses mode 0.
set -u
korvand=$1
source_dir=$2
soft=$(dirname "$korvand")/korvand-sf
if [ ! -x "$soft" ]; then
  echo "skipped: $soft was not built"
  exit 77
fi
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

"$soft" --version | grep -qx "Software version  : Korvand 3D DOS VGA AT" ||
  fail "korvand-sf names the wrong variant: $("$soft" --version)"
"$korvand" --version | grep -qx "Software version  : Korvand 3D DOS VGA AT MATHS 87" ||
  fail "korvand names the wrong variant: $("$korvand" --version)"

for text in "$source_dir"/data/examples/*.txt; do
  cp "$text" . && "$korvand" doc import "$(basename "$text")" >/dev/null || fail "import $text"
done

for animation in SPIN BOUNCE; do
  "$korvand" compile $animation.WNM -o HARD.VDO --restart >/dev/null 2>&1 || fail "korvand $animation"
  "$soft" compile $animation.WNM -o SOFT.VDO --restart >/dev/null 2>&1 || fail "korvand-sf $animation"
  cmp -s HARD.VDO SOFT.VDO || fail "$animation: the two programs made different videos"
done

got=$("$soft" compile ORBIT.WNM -o SOFT.VDO --restart 2>&1)
status=$?
[ $status = 1 ] || fail "korvand-sf ORBIT: status $status"
grep -q "Drawing mode 1 to 99" <<<"$got" || fail "korvand-sf ORBIT: $got"

finish
