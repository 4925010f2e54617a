#!/usr/bin/env bash
# Writes that the disk refuses: a full disk and a read-only one, each a small file system of its
# own mounted for the case (so this needs the right to mount; without it the test is skipped).
# Every failed write ends non-zero, naming the file and the system's reason, and leaves no half
# file or temporary behind.
set -u
korvand=$1
source_dir=$2
# shellcheck source=checks.bash
source "$(dirname "$0")/checks.bash"
# shellcheck source=fault_table.bash
source "$(dirname "$0")/fault_table.bash"
trap 'case_cleanup; cd /; rm -rf "$work"' EXIT

mkdir probe
if ! mount -t tmpfs -o size=64k tmpfs probe 2>/dev/null; then
  echo "skip: no right to mount a small file system"
  exit 77
fi
umount probe

base=$work/base
mkdir "$base"
cd "$base" || exit 1
import_examples
"$korvand" compile BOUNCE.WNM >/dev/null || fail "compile BOUNCE"
rm -f BOUNCE.VAR
if command -v ffmpeg >/dev/null; then
  "$korvand" export BOUNCE.VDO -o good.webm -q && "$korvand" export BOUNCE.VDO -o good.mp4 -q ||
    fail "export good.webm and good.mp4"
fi
printf 'korvand object document\npart: BODY\n| FLOAT Q[10]\n| WRITE "OUT" FLOAT Q\n| SPHERE A, B AT 0, 0, 0 SIZE 1\naction:\n| COMPILE\ncamera:\n| POSITION 0, 5, -17\n' \
  >WRITES.WBJ.txt
cd "$work" || exit 1

# full KIB [FILE...]: ./disk, a file system holding the files with KIB KiB left free.
full() {
  local free=$1
  shift
  mkdir -p disk && mount -t tmpfs -o size=2m tmpfs disk || return 1
  [ $# -eq 0 ] || cp "$@" disk/ || return 1
  local avail
  avail=$(df -k --output=avail disk | tail -1)
  [ "$avail" -le "$free" ] || dd if=/dev/zero of=disk/filler bs=1k count=$((avail - free)) 2>/dev/null
  # dd stops at the last whole block: what it could not take is free too, so fill that up.
  [ "$free" -gt 0 ] || cat /dev/zero >>disk/filler 2>/dev/null
  true
}

# read_only [FILE...]: ./disk, a read-only file system holding the files.
read_only() {
  mkdir -p disk && mount -t tmpfs -o size=2m tmpfs disk || return 1
  [ $# -eq 0 ] || cp "$@" disk/ || return 1
  mount -o remount,ro disk
}

# ffmpeg is there, or the case is skipped.
has_ffmpeg() {
  command -v ffmpeg >/dev/null || return 77
}

frames_in() {
  "$korvand" info "$1" 2>/dev/null | sed -n 's/^frames: \([0-9]*\).*/\1/p'
}

run_table <<'TABLE'
# name                        | arrange                   | command                                        | status | message                                                          | then
PNG frames, the disk fills up | full 96                   | korvand export BOUNCE.VDO --frames disk/f      | 1 | ^korvand: error: cannot write disk/f/frame[0-9]{4}\.png: No space left on device$ | [ -e disk/f/frame0000.png ] && [ ! -e disk/f/frame0039.png ] && no_temporaries disk/f
GIF on a full disk            | full 0                    | korvand export BOUNCE.VDO -o disk/b.gif        | 1 | ^korvand: error: cannot write disk/b.gif: No space left on device$      | [ ! -e disk/b.gif ] && no_temporaries disk
# ffmpeg may exit 0 on a full disk with its file cut off: what it wrote is checked, and the
# old video stays until a whole one can replace it.
WebM over a good one, full    | has_ffmpeg && full 0 good.webm   | korvand export BOUNCE.VDO -o disk/good.webm | 1 | ^korvand: error: cannot write disk/good.webm: ffmpeg's file is not whole \(the file is empty\); disk/good.webm is left as it was$ | cmp -s disk/good.webm good.webm && no_temporaries disk
WebM, the disk fills up       | has_ffmpeg && full 100 good.webm | korvand export BOUNCE.VDO -o disk/good.webm | 1 | ffmpeg's file is not whole \(cut off: [0-9]+ bytes of [0-9]+\) | cmp -s disk/good.webm good.webm && no_temporaries disk
MP4, the disk fills up        | has_ffmpeg && full 100 good.mp4  | korvand export BOUNCE.VDO -o disk/good.mp4  | 1 | disk/good\.mp4: (error: )?(ffmpeg)         | cmp -s disk/good.mp4 good.mp4 && no_temporaries disk
PNG on a full disk            | full 0                    | korvand export BOUNCE.VDO -o disk/b.png        | 1 | ^korvand: error: cannot write disk/b.png: No space left on device$      | [ ! -e disk/b.png ] && no_temporaries disk
display on a full disk        | full 0                    | korvand display MOON.WBJ -o disk/m.png         | 1 | ^korvand: error: cannot write disk/m.png: No space left on device$      | [ ! -e disk/m.png ]
--store on a full disk        | full 4 MOON.WBJ           | korvand display disk/MOON.WBJ --store          | 1 | cannot write disk/MOON.WBJ: No space left on device              | cmp -s disk/MOON.WBJ MOON.WBJ && no_temporaries disk
doc export on a full disk     | full 0                    | korvand doc export MOON.WBJ -o disk/m.txt      | 1 | ^korvand: error: cannot write disk/m.txt: No space left on device$      | [ ! -e disk/m.txt ]
doc import on a full disk     | full 0; korvand doc export MOON.WBJ >m.txt | korvand doc import m.txt -o disk/M.WBJ | 1 | ^korvand: error: cannot write disk/M.WBJ: No space left on device$ | [ ! -e disk/M.WBJ ]
compile on a full disk        | full 0                    | korvand compile BOUNCE.WNM -o disk/B.VDO       | 1 | ^korvand: error: cannot write disk/B.VAR: No space left on device$      | [ ! -e disk/B.VDO ] && no_temporaries disk
compile, the disk fills up    | full 200                  | korvand compile BOUNCE.WNM -o disk/B.VDO       | 1 | ^BOUNCE.WNM: error: cannot write disk/B\.V[DA][OR]: No space left on device$ | [ "$(frames_in disk/B.VDO)" -gt 0 ] && [ "$(frames_in disk/B.VDO)" -lt 40 ] && no_temporaries disk
data file on a full disk      | full 0 WRITES.WBJ.txt     | korvand display disk/WRITES.WBJ.txt -o w.png   | 1 | ^disk/WRITES.WBJ.txt:4:3: error: string error: Data write error \(cannot write disk/OUT.DAT: No space left on device\)$ | [ ! -e disk/OUT.DAT ]
GIF, read-only                | read_only                 | korvand export BOUNCE.VDO -o disk/b.gif        | 1 | ^korvand: error: cannot write disk/b.gif: cannot make a file in disk: Read-only file system$ |
GIF, read-only, here          | read_only BOUNCE.VDO; cd disk | korvand export BOUNCE.VDO -o b.gif         | 1 | ^korvand: error: cannot write b.gif: cannot make a file in \.: Read-only file system$ |
--store, read-only            | read_only MOON.WBJ        | korvand display disk/MOON.WBJ --store -o m.png | 1 | cannot write disk/MOON.WBJ: cannot make a file in disk: Read-only file system | cmp -s disk/MOON.WBJ MOON.WBJ
compile, read-only: at once   | read_only                 | korvand compile BOUNCE.WNM -o disk/B.VDO       | 1 | ^korvand: error: cannot write disk/B.VDO: Read-only file system$        | [ "$(echo "$got" | wc -l)" = 1 ]
compile, read-only video      | read_only BOUNCE.VDO      | korvand compile BOUNCE.WNM -o disk/BOUNCE.VDO --append | 1 | ^korvand: error: cannot write disk/BOUNCE.VDO: Read-only file system$ | cmp -s disk/BOUNCE.VDO BOUNCE.VDO
TABLE

finish
