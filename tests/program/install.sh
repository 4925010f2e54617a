#!/usr/bin/env bash
# `cmake --install` into a scratch prefix gives a program that works from there alone: its data,
# a manual page that formats, and a compile of a gallery animation in a clean environment.
set -u
korvand=$1
source_dir=$2
build=$(dirname "$korvand")
if ! command -v cmake >/dev/null; then
  echo "skipped: no cmake to install with"
  exit 77
fi
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >install.log 2>&1 || {
  cat install.log
  fail "cmake --install"
  finish
}
data=$prefix/share/korvand
page=$work/korvand.1
for file in bin/korvand share/korvand/KORVAND.FNF share/korvand/korvand.hlp \
  share/korvand/korvand.lex share/korvand/examples/ORBIT.WNM share/korvand/examples/ORBIT.WNM.txt \
  share/man/man1/korvand.1.gz share/bash-completion/completions/korvand \
  share/zsh/vendor-completions/_korvand share/fish/vendor_completions.d/korvand.fish \
  share/doc/korvand/README.md share/doc/korvand/docs/TUTORIAL.md \
  share/doc/korvand/docs/LANGUAGE.md share/doc/korvand/copyright share/doc/korvand/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
if [ -x "$build/korvand-sf" ]; then
  [ -x "$prefix/bin/korvand-sf" ] || fail "korvand-sf was built but not installed"
  [ "$(readlink "$prefix/share/man/man1/korvand-sf.1.gz")" = korvand.1.gz ] ||
    fail "korvand-sf has no manual page"
fi
gzip -dc "$prefix/share/man/man1/korvand.1.gz" >"$page" || fail "the manual page is no gzip file"
# The page names the prefix it was installed into, not the one the tree was configured with.
grep -qF "$(sed 's/-/\\-/g' <<<"$prefix/share/korvand")" "$page" ||
  fail "manual page: FILES does not name $prefix/share/korvand"
grep -q "@KORVAND_" "$page" && fail "manual page: a placeholder is left"
# The installed completion is the program's own.
cmp -s "$prefix/share/bash-completion/completions/korvand" <("$prefix/bin/korvand" --completion bash) ||
  fail "the installed bash completion is not what the program writes"
for text in "$source_dir"/data/examples/*.txt; do
  document=$(basename "$text" .txt)
  [ -f "$data/examples/$document" ] || fail "gallery document not installed: $document"
done

# Nothing of the build tree or of the test's environment: a scratch directory, a bare PATH.
scratch=$work/scratch
mkdir -p "$scratch"
installed() {
  (cd "$scratch" && env -i HOME="$scratch" PATH=/usr/bin:/bin "$prefix/bin/korvand" "$@")
}

version=$(sed -n 's/^project(korvand VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
expect "installed --version" 0 "^korvand $version " -- installed --version

# The copies in share/korvand are what the program itself writes into a workspace.
expect "installed init" 0 "" -- installed init workspace
for file in KORVAND.FNF korvand.hlp korvand.lex; do
  cmp -s "$data/$file" "$scratch/workspace/$file" || fail "$file: the installed copy differs"
done

# The page formats without a warning and has a section for every subcommand.
head -n 1 "$page" | grep -q "^\.TH KORVAND 1 .*$version" || fail "manual page: no .TH line"
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "manual page: groff warns: $warnings"
  formatted=$(groff -man -Tutf8 -P-c "$page" 2>/dev/null | sed 's/.\x08//g')
else
  formatted=$(cat "$page")
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS "EXIT STATUS" ENVIRONMENT FILES \
  "SEE ALSO"; do
  grep -q "^$section" <<<"$formatted" || grep -qE "^\.SH \"?$section" <<<"$formatted" ||
    fail "manual page: no section $section"
done
# The parser's own tags stay out of the page (and so out of the help it is made from).
grep -nE 'REQUIRED|(TEXT|INT|FLOAT)(:| )|Excludes:|Needs:' <<<"$formatted" &&
  fail "manual page: the parser's type or constraint tags show"
subcommands=$(installed --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
[ -n "$subcommands" ] || fail "no subcommands in --help"
for name in $subcommands; do
  grep -q "korvand $name \[OPTIONS\]" <<<"$formatted" ||
    fail "manual page: no section for korvand $name"
done

# A gallery animation compiles from the installed documents.
cp "$data"/examples/* "$scratch"/
expect "installed compile" 0 "" -- installed compile ORBIT.WNM -o ORBIT.VDO
expect "installed info" 0 "frames: 40" -- installed info ORBIT.VDO

finish
