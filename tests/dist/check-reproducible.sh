#!/usr/bin/env bash
# Checks that the product's zip is the same bytes wherever and whenever the same commit is built:
# the zip of this checkout's build (dist/win32, as make dist packs it) against the zip of a fresh
# clone of the same commit, at another path, built now (minutes later), with another time zone,
# umask and locale than this shell's, of the win32 preset's product targets only. A difference is named by the file
# inside the zip and the offset (compare-zips.py).
#
# The checkout must be its commit: where files differ from it, the two zips would differ for
# that alone, and the check says so and skips itself (exit 77).
# usage: check-reproducible.sh SOURCE_DIR WORK_DIR PYTHON3
set -uo pipefail
source=$1 work=$2 python=$3
here=$(cd "$(dirname "$0")" && pwd)

changed=$(git -C "$source" status --porcelain --untracked-files=normal 2>&1) ||
  { echo "FAIL: $source is not a git checkout: $changed"; exit 1; }
if [ -n "$changed" ]; then
  echo "SKIP: the checkout differs from its commit, so its zip cannot be the commit's:"
  head -n 10 <<<"$changed"
  exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)

rm -rf "$work"
mkdir -p "$work"
unset SOURCE_DATE_EPOCH
"$source/tools/make-dist.sh" "$work/first" >/dev/null || { echo "FAIL: make-dist.sh of $source failed"; exit 1; }

clone=$work/elsewhere/tessaly
git clone -q --no-hardlinks --no-checkout "$source" "$clone" && git -C "$clone" checkout -q --detach "$commit" ||
  { echo "FAIL: cannot clone $source at $commit"; exit 1; }
log=$work/second-build.log
# Another time zone, umask and locale than the ones this shell makes the first zip with (each a
# locale that the bootstrap generates, so that tools see it set rather than falling back to C).
if [ "${TZ:-}" = JST-9 ]; then tz=NZST-12; else tz=JST-9; fi
if [ "$(umask)" = 0077 ]; then mask=022; else mask=077; fi
if [ "${LC_ALL:-${LANG:-}}" = zh_TW.UTF-8 ]; then lang=en_US.UTF-8; else lang=zh_TW.UTF-8; fi
(
  cd "$clone" || exit 1
  umask "$mask"
  unset MAKEFLAGS MFLAGS MAKELEVEL  # the build of its own, not a part of a calling make
  unset LC_ALL
  export TZ=$tz LANG=$lang
  echo "the clone's build: TZ=$TZ, umask $(umask), LANG=$LANG"
  cmake --preset win32 && cmake --build --preset win32 --target dist && tools/make-dist.sh "$work/second"
) >"$log" 2>&1 || { echo "FAIL: the build of the clone failed; the end of $log:"; tail -n 20 "$log"; exit 1; }

zip=$(basename "$(ls "$work"/first/*.zip)")
"$python" "$here/compare-zips.py" "$work/first/$zip" "$work/second/$zip" || exit 1
rm -rf "$work/elsewhere"
