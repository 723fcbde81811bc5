#!/usr/bin/env bash
# blend-files onto an existing output that is immutable (chattr +i): the output's first look
# refuses it before anything is written. Exit 1, one line naming the output and saying that it is
# kept; the output byte for byte as it was, and nothing beside it. Where the file cannot be made
# immutable (no root, or a file system without the attribute), the test says so and is skipped
# (exit 77).
# usage: blend-files-immutable-output.sh BLEND_FILES BG MASK INSERT
set -uo pipefail
blend_files=$1 bg=$2 mask=$3 insert=$4
dir=$(mktemp -d)
trap 'chattr -i "$dir/out.bmp" 2>/dev/null; rm -rf "$dir"' EXIT
cp "$insert" "$dir/out.bmp"
if ! chattr +i "$dir/out.bmp" 2>/dev/null; then
  echo "blend-files-immutable-output: no immutable file can be made here"
  exit 77
fi
err=$("$blend_files" "$bg" "$mask" "$insert" "$dir/out.bmp" 2>&1 >/dev/null); status=$?
echo "exit $status: $err"
failed=0
expected="blend-files: access denied, code 1, file '$dir/out.bmp', output kept"
[ "$status" -eq 1 ] && [ "$err" = "$expected" ] || { echo "expected exit 1: $expected"; failed=1; }
cmp "$insert" "$dir/out.bmp" || { echo "out.bmp changed"; failed=1; }
[ "$(ls -A "$dir")" = out.bmp ] || { echo "something was left beside the output: $(ls -A "$dir")"; failed=1; }
exit $failed
