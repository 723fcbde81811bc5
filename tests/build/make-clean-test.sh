#!/usr/bin/env bash
# make clean on a copy of the Makefile beside a names file of this test's own, whose build and
# dist folders have spaces in their names: both go whole, and the folders named by their parts
# stay (the Makefile takes each value whole, as bash reads it).
#   make-clean-test.sh MAKEFILE SCRATCH-DIR
set -uo pipefail
makefile=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
trap 'rm -rf "$scratch"' EXIT
cp "$makefile" "$scratch/Makefile"
printf '%s\n' 'TESSALY_BUILD_ROOT="my build"  # the builds' "TESSALY_DIST_ROOT='my dist'" >"$scratch/tessaly.names"
mkdir -p "$scratch/my build/native" "$scratch/my dist/win32" "$scratch/my" "$scratch/build" "$scratch/dist"
make -C "$scratch" clean || { echo "make clean failed"; exit 1; }
left=$(cd "$scratch" && ls -d -- */ | tr '\n' ' ')
echo "left: $left"
[ "$left" = "build/ dist/ my/ " ]
