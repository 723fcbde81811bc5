#!/usr/bin/env bash
# make dist: the product's zip, OUT/tessaly-VERSION-windows.zip (OUT is dist/ unless given),
# holding a folder tessaly-VERSION with the 32-bit program, its data files, お読みください.txt,
# LICENSE.txt and THIRD-PARTY-NOTICES.txt, ready to copy anywhere and run, and beside it
# tessaly-VERSION-windows.zip.sha256, its SHA-256 as sha256sum writes it. The 64-bit build is a
# sibling for the tests and is not shipped.
#
# usage: make-dist.sh [OUT]
#
# The version is the one of CMakeLists.txt's project(), as the win32 build wrote it into
# the win32 preset's build folder (tessaly-version). The zip is the same bytes wherever and whenever it is made from
# the same commit (tools/make-zip.py): its entries in order, each with the commit's time
# (SOURCE_DATE_EPOCH where it is set) and fixed permissions. File names inside the zip are
# stored in code page 932, as Japanese Windows reads the names of a zip made without the UTF-8
# flag (the program itself finds テサリー.chm only on such a system), each with its UTF-8 form
# beside it for the extractors that read that. The readme (tools/dist-readme.txt, UTF-8) is
# written in code page 932 with CRLF line ends, as Notepad on every Windows from XP on reads it;
# the licence with CRLF line ends too. The notices of the run-time code linked into the program
# are made from the win32 build's link map (tools/make-notices.py).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=${1:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# shellcheck source=tessaly.names
. "$top/tessaly.names"
masks=("${TESSALY_MASK_NAMES[@]}")
files=(tessaly.exe "${masks[@]}" "$TESSALY_HELP_NAME")
readme=お読みください.txt
folder=$TESSALY_DIST_ROOT/win32
version_file=$TESSALY_BUILD_ROOT/win32/tessaly-version
[ -f "$version_file" ] || { echo "make-dist: $version_file is missing; build the presets first (make build)" >&2; exit 1; }
version=$(<"$version_file")
link_map=$TESSALY_BUILD_ROOT/win32/tessaly.map
[ -f "$link_map" ] || { echo "make-dist: $link_map is missing; build the presets first (make build)" >&2; exit 1; }
for f in "${files[@]}"; do
  [ -f "$folder/$f" ] || { echo "make-dist: $folder/$f is missing; build the presets first (make build)" >&2; exit 1; }
done

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
else
  epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null) ||
    { echo "make-dist: not a git checkout; give the time of the zip's entries in SOURCE_DATE_EPOCH" >&2; exit 1; }
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=tessaly-$version
mkdir "$stage/$name"
for f in "${files[@]}"; do
  cp "$folder/$f" "$stage/$name/$f"
done
# The readme's date of this release: the day of the zip's entries, so that it is as reproducible.
release_date=$(date -u -d "@$epoch" +%Y/%m/%d)
sed -e "s/@VERSION@/$version/g" -e "s/@VERSION_SHORT@/${version%.*.*}/g" -e "s|@DATE@|$release_date|g" \
  -e 's/$/\r/' "$top/tools/dist-readme.txt" |
  iconv -f UTF-8 -t CP932 >"$stage/$name/$readme"
sed -e 's/$/\r/' "$top/LICENSE" >"$stage/$name/LICENSE.txt"
python3 "$top/tools/make-notices.py" "$link_map" "$stage/$name/THIRD-PARTY-NOTICES.txt"

zip_file=$out/$name-windows.zip
rm -f "$zip_file" "$zip_file.sha256"
python3 "$top/tools/make-zip.py" "$zip_file" "$epoch" "$stage" "$name"
7z t "$zip_file" >/dev/null || { echo "make-dist: $zip_file does not test sound" >&2; exit 1; }
(cd "$out" && sha256sum "$name-windows.zip" >"$name-windows.zip.sha256")
echo "${zip_file#"$top"/}"
