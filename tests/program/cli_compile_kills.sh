#!/usr/bin/env bash
# A compile killed at each of its writes, renames, syncs, opens, removals and truncations in turn
# (strace stops it just before the call): whatever the moment, --continue and --restart
# afterwards end with the bytes of a compile that was never stopped. The animation carries globals from frame to frame, so a video and a
# compile state one frame apart would show. Then Ctrl-C at a write, once and twice.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"

if ! strace -f -o /dev/null -e trace=write -e inject=write:signal=KILL:when=1000 true 2>/dev/null; then
  echo "skip: strace cannot trace here"
  exit 77
fi

# few_frames NAME FRAMES [SED]: BOUNCE cut to FRAMES frames (and edited by SED), as NAME.WNM; its
# video stays BOUNCE.VDO.
few_frames() {
  sed -e "s/^frames: .*/frames: $2/" -e "${3:-}" "$source_dir/data/examples/BOUNCE.WNM.txt" \
    >"$1.WNM.txt"
  "$korvand" doc import "$1.WNM.txt" >/dev/null || fail "import $1"
}

mkdir base
cd base || exit 1
for name in BALL TILES; do import_example "$name.WBJ.txt"; done
few_frames BOUNCE 4
few_frames HALF 2
few_frames OLD 3 "s/^start time: .*/start time: 1/"
"$korvand" compile BOUNCE.WNM >/dev/null || fail "compile BOUNCE"
mv BOUNCE.VDO ../FULL.VDO
rm -f BOUNCE.VAR ./*.txt
cd "$work" || exit 1

# The compile of the case is killed at its N-th SYSCALL; its exit status. (Run in a command
# substitution, so that the shell does not report the kill.)
killed_at() {
  local call=$1 n=$2 status
  shift 2
  status=$(
    strace -f -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
      "$korvand" compile BOUNCE.WNM "$@" >/dev/null 2>&1
    echo $?
  )
  return "$status"
}

# kills NAME ARRANGE SYSCALL ARGS...: for N = first, first + 1, ... (first is 1 unless set) a
# fresh case (the base, then ARRANGE) whose compile with ARGS is killed at its N-th SYSCALL (a
# comma-separated set); --continue, and on a copy --restart, must then give the uninterrupted
# video. Ends when a compile gets through.
first=1
kills() {
  local name=$1 arrange=$2 call=$3 n status how
  shift 3
  for ((n = first; n < first + 100; n++)); do
    rm -rf case again
    cp -a base case
    cd case || exit 1
    eval "$arrange" >/dev/null 2>&1 || fail "$name: cannot arrange"
    killed_at "$call" "$n" "$@"
    status=$?
    cd "$work" || exit 1
    if [ "$status" = 0 ]; then
      [ "$n" -gt "$first" ] || fail "$name: no $call was cut"
      cmp -s case/BOUNCE.VDO FULL.VDO || fail "$name: the compile that got through differs"
      return
    fi
    [ "$status" = 137 ] || fail "$name, $call $n: status $status, wanted the kill"
    cp -a case again
    for how in --continue --restart; do
      [ "$how" = --continue ] && cd case || cd again || exit 1
      got=$("$korvand" compile BOUNCE.WNM "$how" 2>&1) ||
        fail "$name, killed at $call $n, then $how: $got"
      cmp -s BOUNCE.VDO ../FULL.VDO || fail "$name, killed at $call $n, then $how: another video"
      ! ls -A | grep -q '\.tmp[0-9]*$' || fail "$name, killed at $call $n, then $how: a temporary"
      cd "$work" || exit 1
    done
  done
  fail "$name: the compile never got through"
}

# From a compile's third frame on, its state goes into the spare beside the state file (pwrite64),
# which then trades names with it (renameat2, from the second frame on), where the file system
# trades names. A continued compile of two frames writes into no spare.
cp -a base probe
trades=$(cd probe && ASAN_OPTIONS=detect_leaks=0 strace -f -c -e trace=renameat2 -o ../trades \
  "$korvand" compile BOUNCE.WNM >/dev/null 2>&1
awk '$NF == "renameat2" {print $4}' ../trades)
calls=(write rename)
[ "${trades:-0}" -gt 0 ] && calls+=(pwrite64 renameat2)
for call in "${calls[@]}"; do
  kills "a new compile" "" "$call" -j 1
  [ "$call" = pwrite64 ] ||
    kills "continued after 2 frames" "$korvand compile HALF.WNM" "$call" --continue -j 1
  kills "a restart over another video" "$korvand compile OLD.WNM" "$call" --restart -j 1
done
# Frames drawn on threads are written by the one thread, in order, as above.
kills "a new compile on 3 threads" "" write -j 3
kills "a new compile on 4 threads" "" rename -j 4
[ "${trades:-0}" -gt 0 ] && kills "a new compile on 4 threads" "" renameat2 -j 4
for call in fsync,fdatasync unlink,unlinkat truncate,ftruncate; do
  kills "a new compile" "" "$call" -j 1
  kills "continued after 2 frames" "$korvand compile HALF.WNM" "$call" --continue -j 4
  kills "a restart over another video" "$korvand compile OLD.WNM" "$call" --restart -j 1
done
# On threads the old video is emptied, and the first state stored, by the thread that writes.
for call in truncate,ftruncate write rename; do
  kills "a restart over another video on 4 threads" "$korvand compile OLD.WNM" "$call" --restart -j 4
done
# Opens: from a few before the compile's own (those of a compile that stops at the video).
cp -a base count
cp FULL.VDO count/BOUNCE.VDO
first=$(cd count && strace -f -c -e trace=openat -o ../opens "$korvand" compile BOUNCE.WNM \
  >/dev/null 2>&1; awk '$NF == "openat" {print $4}' ../opens)
first=$((first - 5))
kills "a new compile" "" openat -j 1
kills "a restart over another video on 4 threads" "$korvand compile OLD.WNM" openat --restart -j 4
first=1

# Ctrl-C at the fifth write (the second frame's state): the frame in progress is finished and
# kept, the run says so and exits 130. A second Ctrl-C at the next write stops at once.
cp -a base once
cd once || exit 1
got=$(strace -f -o /dev/null -e trace=write -e inject=write:signal=INT:when=5 \
  "$korvand" compile BOUNCE.WNM -j 1 2>&1)
status=$?
[ "$status" = 130 ] || fail "Ctrl-C once: status $status: $got"
grep -q "is being finished and kept; a second Ctrl-C stops at once" <<<"$got" ||
  fail "Ctrl-C once: the run does not say what it does: $got"
grep -q "interrupted after 3 of 4 frames" <<<"$got" || fail "Ctrl-C once: $got"
expect "continue after Ctrl-C" 0 "" -- "$korvand" compile BOUNCE.WNM --continue
cmp -s BOUNCE.VDO ../FULL.VDO || fail "continued after Ctrl-C: another video"
cd "$work" || exit 1
cp -a base twice
cd twice || exit 1
got=$(strace -f -o /dev/null -e trace=write -e inject=write:signal=INT:when=4..5 \
  "$korvand" compile BOUNCE.WNM -j 1 2>&1)
status=$?
[ "$status" = 130 ] || fail "Ctrl-C twice: status $status: $got"
grep -q "interrupted after [12] of 4 frames" <<<"$got" || fail "Ctrl-C twice: $got"
expect "continue after Ctrl-C twice" 0 "" -- "$korvand" compile BOUNCE.WNM --continue
cmp -s BOUNCE.VDO ../FULL.VDO || fail "continued after Ctrl-C twice: another video"

finish
