# Sourced by the tests that run the program in a real window: skips without the X tools, makes
# $work (removed at exit, with the program in $korvand_pid and the server killed), defines fail,
# and starts a virtual display in DISPLAY.

for tool in Xvfb xdotool xwd python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
korvand_pid=
cleanup() {
  # The window takes a termination signal as a close, which only asks; so it is killed outright.
  [ -n "$korvand_pid" ] && kill -KILL "$korvand_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A free display: the server picks the number itself and writes it to the file. A loaded machine
# may take long to start it, hence the deadline rather than a delay.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 60))
while [ ! -s "$work/display" ] && [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"
