#!/usr/bin/env bash
# blend-files onto an existing output in an append-only folder (chattr +a): the new file can be
# made there, but neither renamed over the output nor deleted. Exit 1, one line naming the refused
# rename, that the output is kept and the new file left beside it by its name; the output byte for
# byte as it was, and that file the only other one in the folder. Where the folder cannot be made
# append-only (no root, or a file system without the attribute), the test says so and is skipped
# (exit 77), the layer's table of failing calls covering the case.
# usage: blend-files-append-only-folder.sh BLEND_FILES BG MASK INSERT
set -uo pipefail
blend_files=$1 bg=$2 mask=$3 insert=$4
work=$(mktemp -d)
dir=$work/append-only
trap 'chattr -a "$dir" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$dir"
cp "$insert" "$dir/out.bmp"
if ! chattr +a "$dir" 2>/dev/null; then
  echo "blend-files-append-only-folder: no append-only folder can be made here"
  exit 77
fi
err=$("$blend_files" "$bg" "$mask" "$insert" "$dir/out.bmp" 2>&1 >/dev/null); status=$?
left=$(cd "$dir" && ls -A | grep -v '^out\.bmp$')
echo "exit $status: $err"
echo "left: $left"
failed=0
case "$left" in
  .tessaly-*.tmp) ;;
  *) echo "expected one .tessaly-*.tmp beside the output"; failed=1 ;;
esac
expected="blend-files: access denied, code 1, file '$dir/out.bmp', output kept, leftover '$dir/$left'"
[ "$status" -eq 1 ] && [ "$err" = "$expected" ] || { echo "expected exit 1: $expected"; failed=1; }
cmp "$insert" "$dir/out.bmp" || { echo "out.bmp changed"; failed=1; }
exit $failed
