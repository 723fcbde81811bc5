#!/usr/bin/env bash
# blend-files whose background fails to read part-way through (its 34th read, the tenth block,
# made to fail with EIO by strace's fault injection: the program is linked statically, so no
# preloaded library reaches its reads), onto an existing output: one written beside and renamed,
# and one with a second name, written in place. Each time: exit 1, the one line naming the read
# error and that the output is kept, and the output (both its names) byte for byte as it was,
# with nothing left beside it.
# usage: blend-files-read-error.sh BLEND_FILES BG MASK INSERT
set -uo pipefail
blend_files=$1 bg=$2 mask=$3 insert=$4
if ! strace -o /dev/null true 2>/dev/null; then
  echo "blend-files-read-error: strace cannot trace here; the read error is covered by the fault-injecting layer only"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for route in beside in-place; do
  dir=$work/$route
  mkdir "$dir"
  cp "$insert" "$dir/out.bmp"  # a whole picture, so that any byte changed shows
  [ "$route" = in-place ] && ln "$dir/out.bmp" "$dir/other.bmp"
  err=$(strace -f -o /dev/null -e trace=read -e inject=read:error=EIO:when=34 \
    "$blend_files" "$bg" "$mask" "$insert" "$dir/out.bmp" 2>&1 >/dev/null); status=$?
  expected="blend-files: hardware I/O error, code 5, file '', output kept"
  left=$(ls -A "$dir" | tr '\n' ' ')
  echo "$route: exit $status: $err; left: $left"
  [ "$status" -eq 1 ] && [ "$err" = "$expected" ] || { echo "  expected exit 1: $expected"; failed=1; }
  cmp "$insert" "$dir/out.bmp" || { echo "  out.bmp changed"; failed=1; }
  if [ "$route" = in-place ]; then
    cmp "$insert" "$dir/other.bmp" || { echo "  other.bmp changed"; failed=1; }
    [ "$(stat -c %h "$dir/out.bmp")" = 2 ] || { echo "  out.bmp lost its second name"; failed=1; }
    [ "$left" = "other.bmp out.bmp " ] || { echo "  something left beside the output"; failed=1; }
  else
    [ "$left" = "out.bmp " ] || { echo "  something left beside the output"; failed=1; }
  fi
done
exit $failed
