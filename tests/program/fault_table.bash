# Sourced by the program tests of faults (not a test itself), after checks.bash: a table of
# cases, one a line, fields split by "|":
#
#   name | arrange | command | status | message | then
#
# Each case runs in a fresh copy of the directory $base: arrange (shell, may be empty) sets up
# the fault (status 77 skips the case), command is a shell command (korvand stands for the program), status is the
# exit status wanted, message a grep -E expression that stdout+stderr must match (empty: any),
# then a shell condition that must hold afterwards ($got holds the output). Lines starting with
# "#" and empty lines are passed over. No field may hold a "|".

korvand() {
  "$korvand" "$@"
}

trim() {
  local text=$1
  text="${text#"${text%%[![:space:]]*}"}"
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# Put back after each case: whatever arrange mounted on ./disk.
case_cleanup() {
  if mountpoint -q "$work/case/disk" 2>/dev/null; then umount "$work/case/disk"; fi
}

run_table() {
  local name arrange command status pattern then got got_status
  while IFS='|' read -r name arrange command status pattern then; do
    name=$(trim "$name")
    [ -z "$name" ] || [[ $name == \#* ]] && continue
    arrange=$(trim "$arrange")
    command=$(trim "$command")
    status=$(trim "$status")
    pattern=$(trim "$pattern")
    then=$(trim "$then")
    cd "$work" || exit 1
    case_cleanup
    rm -rf case
    cp -a "$base" case
    cd case || exit 1
    eval "$arrange"
    case $? in
      0) ;;
      77)
        echo "skip: $name"
        continue
        ;;
      *)
        fail "$name: cannot arrange [$arrange]"
        continue
        ;;
    esac
    got=$(eval "$command" 2>&1)
    got_status=$?
    if [ "$got_status" != "$status" ]; then
      fail "$name: status $got_status, wanted $status: $got"
    elif [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$got"; then
      fail "$name: output [$got] does not match [$pattern]"
    elif [ -n "$then" ] && ! eval "$then"; then
      fail "$name: after it, [$then] does not hold; output [$got]"
    fi
    cd "$work" || exit 1
    case_cleanup
  done
}

# No temporary of a save is left in the directory.
no_temporaries() {
  ! ls -A "${1:-.}" | grep -q '\.tmp[0-9]*$'
}
