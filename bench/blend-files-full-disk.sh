#!/usr/bin/env bash
# blend-files onto an existing output on a disk too small for the new picture: exit 1, one line
# naming the full disk and the output and saying it is kept, and the output keeps its bytes with
# nothing left beside it.
# The disk is a tmpfs of 800 KiB, mounted in a mount namespace of this test's own (as root, or in a
# user namespace where the kernel allows one); where neither can be had, the test says so and is
# skipped (exit 77), the fault-injecting layer's tests covering the case.
# usage: blend-files-full-disk.sh BLEND_FILES BG MASK INSERT
set -uo pipefail
blend_files=$1 bg=$2 mask=$3 insert=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk"

inside='
  mount -t tmpfs -o size=800k tmpfs "$0/disk" || exit 77
  printf old >"$0/disk/out.bmp"
  err=$("$1" "$2" "$3" "$4" "$0/disk/out.bmp" 2>&1 >/dev/null); status=$?
  echo "$err"
  echo "exit $status"
  echo "left: $(ls -A "$0/disk" | tr "\n" " ")"
  echo "out.bmp: $(cat "$0/disk/out.bmp")"
'
if [ "$(id -u)" -eq 0 ]; then
  result=$(unshare --mount sh -c "$inside" "$work" "$blend_files" "$bg" "$mask" "$insert"); status=$?
else
  result=$(unshare --user --map-root-user --mount sh -c "$inside" "$work" "$blend_files" "$bg" "$mask" "$insert"); status=$?
fi
if [ "$status" -eq 77 ] || [ -z "$result" ]; then
  echo "blend-files-full-disk: no tmpfs can be mounted here; the full disk is covered by the fault-injecting layer only"
  exit 77
fi
echo "$result"
expected="blend-files: disk full, code 28, file '$work/disk/out.bmp', output kept
exit 1
left: out.bmp 
out.bmp: old"
[ "$result" = "$expected" ] || { echo "expected:"; echo "$expected"; exit 1; }
