#!/usr/bin/env bash
# blend-files with its data segment limited to 1 MiB (ulimit -d): room for the run that streams
# its blocks, not for the whole picture (1,192,014 bytes) that a run in place makes first. Beside
# (a plain output): exit 0 and the whole new picture. In place (an output with a second name):
# exit 1, the one line of a generic error naming the output and saying it is kept, and both names
# byte for byte as they were, nothing left beside them.
# usage: blend-files-no-memory.sh BLEND_FILES BG MASK INSERT
set -uo pipefail
blend_files=$1 bg=$2 mask=$3 insert=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { (ulimit -d 1024 && exec "$blend_files" "$bg" "$mask" "$insert" "$1") 2>&1 >/dev/null; }
failed=0

mkdir "$work/beside"
cp "$insert" "$work/beside/out.bmp"
err=$(run "$work/beside/out.bmp"); status=$?
echo "beside: exit $status: $err"
[ "$status" -eq 0 ] && [ "$(stat -c %s "$work/beside/out.bmp")" = 1192014 ] &&
  ! cmp -s "$insert" "$work/beside/out.bmp" || { echo "  expected exit 0 and the new picture"; failed=1; }

dir=$work/in-place
mkdir "$dir"
cp "$insert" "$dir/out.bmp"
ln "$dir/out.bmp" "$dir/other.bmp"
err=$(run "$dir/out.bmp"); status=$?
expected="blend-files: generic error, code -1, file '$dir/out.bmp', output kept"
left=$(ls -A "$dir" | tr '\n' ' ')
echo "in place: exit $status: $err; left: $left"
[ "$status" -eq 1 ] && [ "$err" = "$expected" ] || { echo "  expected exit 1: $expected"; failed=1; }
cmp "$insert" "$dir/out.bmp" && cmp "$insert" "$dir/other.bmp" || { echo "  the output changed"; failed=1; }
[ "$left" = "other.bmp out.bmp " ] || { echo "  something left beside the output"; failed=1; }
exit $failed
