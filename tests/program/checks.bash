# Sourced by the program tests (not a test itself): a scratch directory to work in, and the
# counting of failed checks. The test's own script exits through finish.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cd "$work" || exit 1

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# expect NAME STATUS PATTERN -- command...: the exit status, and stderr+stdout matching PATTERN
# (a grep -E expression; empty matches anything).
expect() {
  local name=$1 status=$2 pattern=$3
  shift 4
  local got got_status
  got=$("$@" 2>&1)
  got_status=$?
  if [ "$got_status" != "$status" ]; then
    fail "$name: status $got_status, wanted $status: $got"
  elif [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$got"; then
    fail "$name: output [$got] does not match [$pattern]"
  fi
}

# Each row: status, a line the output must hold exactly, then the command's arguments (split at
# blanks), read from stdin; "#" starts a comment row. The command runs as "$korvand" with no
# standard input.
check_rows() {
  local status line args got got_status
  while IFS=$'\t' read -r status line args; do
    [ -z "$status" ] || [ "${status:0:1}" = "#" ] && continue
    # shellcheck disable=SC2086
    got=$("$korvand" $args 2>&1 </dev/null)
    got_status=$?
    if [ "$got_status" != "$status" ]; then
      fail "korvand $args: status $got_status, wanted $status: $got"
    elif ! grep -qxF -- "$line" <<<"$got"; then
      fail "korvand $args: no line [$line] in [$got]"
    fi
  done
}

# One of the gallery's documents (from "$source_dir"), its text form and the document
# "$korvand" makes of it, in the current directory.
import_example() {
  cp "$source_dir/data/examples/$1" .
  "$korvand" doc import "$1" >/dev/null || fail "import $1"
}

# All of them, without their text forms.
import_examples() {
  local text
  for text in "$source_dir"/data/examples/*.txt; do import_example "$(basename "$text")"; done
  rm -f -- *.txt
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
  fi
  echo "all passed"
  exit 0
}
