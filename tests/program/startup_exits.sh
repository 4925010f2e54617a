#!/usr/bin/env bash
# The program as a user starts it: the console lines and exit codes of missing start-up files,
# and a key-script run through the main menu to a clean exit.
set -u
korvand=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect NAME STATUS OUTPUT -- command...
  local name=$1 status=$2 output=$3
  shift 4
  local got got_status
  got=$("$@" 2>&1)
  got_status=$?
  if [ "$got_status" != "$status" ] || [ "$got" != "$output" ]; then
    echo "FAIL $name: status $got_status, output [$got]; wanted $status, [$output]"
    failures=$((failures + 1))
  fi
}

cd "$work"
printf 'key Esc\nkey y\n' > keys
init_hint="korvand: korvand init makes a workspace with KORVAND.CFG, KORVAND.RGB and KORVAND.FNF (korvand init --help)"
expect "no files" 2 "* Error - File KORVAND.CFG not found
$init_hint" -- "$korvand" --keys keys --snapshot snaps
"$korvand" init ws >/dev/null || { echo "FAIL init"; exit 1; }
cd ws
rm KORVAND.RGB
expect "no chart" 3 "* Error - File KORVAND.RGB not found
$init_hint" -- "$korvand" --keys ../keys --snapshot ../snaps
"$korvand" init . >/dev/null 2>&1
rm KORVAND.FNF
expect "no font" 4 "* Error - File KORVAND.FNF not found
$init_hint" -- "$korvand" --keys ../keys --snapshot ../snaps
"$korvand" init . >/dev/null 2>&1
expect "menu and exit" 0 "" -- "$korvand" --keys ../keys --snapshot ../snaps --clock "2026-12-20 13:05:09"
printf 'key Down\n' > ../down
expect "keys used up" 0 "" -- "$korvand" --keys ../down --snapshot ../snaps
[ -s ../snaps/end.png ] && [ -s ../snaps/end.txt ] && [ -s ../snaps/end.attr ] ||
  { echo "FAIL no end snapshot"; failures=$((failures + 1)); }

# A damaged KORVAND.CFG is still read as it is, but said on stderr before the window opens.
cp KORVAND.CFG ../good.cfg
for damage in truncated random; do
  if [ $damage = truncated ]; then
    head -c 100 ../good.cfg > KORVAND.CFG
  else
    # The same "random" bytes on every run.
    LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 192; i++) printf "%c", int(rand() * 255) + 1 }' \
      > KORVAND.CFG
  fi
  "$korvand" --keys ../keys --snapshot ../snaps >../out 2>../err
  status=$?
  [ $status = 0 ] || { echo "FAIL $damage KORVAND.CFG: status $status"; failures=$((failures + 1)); }
  grep -q '^KORVAND.CFG: warning: ' ../err ||
    { echo "FAIL $damage KORVAND.CFG: no warning: $(cat ../err)"; failures=$((failures + 1)); }
  [ ! -s ../out ] || { echo "FAIL $damage KORVAND.CFG: stdout $(cat ../out)"; failures=$((failures + 1)); }
done
cp ../good.cfg KORVAND.CFG
"$korvand" --keys ../keys --snapshot ../snaps 2>../err >/dev/null
[ ! -s ../err ] || { echo "FAIL a sound KORVAND.CFG warns: $(cat ../err)"; failures=$((failures + 1)); }

printf 'key Banana\n' > ../bad
"$korvand" --keys ../bad --snapshot ../snaps >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL bad script is not a usage error"; failures=$((failures + 1)); }
"$korvand" --keys ../missing --snapshot ../snaps >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL missing script is not a usage error"; failures=$((failures + 1)); }
"$korvand" --keys ../keys --snapshot ../snaps --clock "tomorrow" >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL bad clock is not a usage error"; failures=$((failures + 1)); }
"$korvand" --version | grep -q "coprocessor" || { echo "FAIL --version"; failures=$((failures + 1)); }

[ $failures = 0 ] && echo "startup exits: all passed"
exit $((failures > 0))
