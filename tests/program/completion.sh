#!/usr/bin/env bash
# The shell completion the program writes completes what the program takes: its commands, each
# command's options, and the values an option takes from a list; the zsh and fish scripts parse.
set -u
korvand=$1
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

"$korvand" --completion bash >korvand.bash || fail "--completion bash"
# shellcheck disable=SC1091
source ./korvand.bash || fail "the bash script does not load"
complete -p korvand | grep -q -- "-F _korvand" || fail "no completion for korvand: $(complete -p)"

# Each row: the words typed so far (the last one is being completed, "" for a new word), then the
# completions wanted, all of them, in order.
completes() {
  local typed=$1 wanted=$2
  read -r -a COMP_WORDS <<<"$typed"
  [ "${typed: -1}" = " " ] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _korvand 2>/dev/null
  local got="${COMPREPLY[*]}"
  [ "$got" = "$wanted" ] || fail "completing [$typed]: [$got], wanted [$wanted]"
}
completes "korvand comp" "compile"
completes "korvand d" "display doc"
completes "korvand doc " "export import"
completes "korvand doc export --o" "--output"
completes "korvand compile --re" "--restart"
completes "korvand frames SHOW.WVF -" "-h --help -o --output -q --quiet -v --verbose"
completes "korvand export X.VDO --f" "--frames --fps --frame --force"
completes "korvand info -" "-h --help -q --quiet -v --verbose --format"
completes "korvand --snapshot snaps --keys k " "init check display compile frames info export play doc config help"
completes "korvand config play" "playback-speed"
completes "korvand help ex" "export"
# A value with nothing to offer offers nothing, not the commands.
completes "korvand compile -j " ""

# Every option of every command's help is offered (the script cannot fall behind the table).
for command in init check display compile frames info export play config help "doc export" \
  "doc import"; do
  offered=$(
    read -r -a COMP_WORDS <<<"korvand $command --"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _korvand
    echo "${COMPREPLY[*]}"
  )
  # shellcheck disable=SC2086
  for option in $("$korvand" $command --help | grep -oE '^  (-[a-zA-Z],)?--[a-z-]+' |
    sed 's/.*--/--/'); do
    grep -qw -- "$option" <<<"$offered" || fail "korvand $command: $option is not completed"
  done
done

if command -v zsh >/dev/null; then
  "$korvand" --completion zsh >_korvand
  zsh -n _korvand || fail "the zsh script does not parse"
fi
if command -v fish >/dev/null; then
  "$korvand" --completion fish >korvand.fish
  fish --no-execute korvand.fish || fail "the fish script does not parse"
  got=$(fish -c 'source korvand.fish; complete -C "korvand comp"; complete -C "korvand doc "')
  grep -q "^compile" <<<"$got" && grep -q "^export" <<<"$got" && grep -q "^import" <<<"$got" ||
    fail "fish completes [$got]"
fi
expect "an unknown shell" 2 "bash" -- "$korvand" --completion tcsh

finish
