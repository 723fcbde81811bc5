#!/usr/bin/env bash
# make dist: the product's zip, OUT/tessaly-VERSION-windows.zip (OUT is dist/ unless given),
# holding a folder tessaly-VERSION with the 32-bit program, its data files and お読みください.txt,
# ready to copy anywhere and run. The 64-bit build is a sibling for the tests and is not shipped.
#
# usage: make-dist.sh [OUT]
#
# The version is the one of CMakeLists.txt's project(), as the win32 build wrote it into
# build/win32/tessaly-version. File names inside the zip are stored in code page 932, as Japanese
# Windows reads the names of a zip made without the UTF-8 flag; the program itself finds
# テサリー.chm only on such a system. The readme (tools/dist-readme.txt, UTF-8) is written in code
# page 932 with CRLF line ends, as Notepad on every Windows from XP on reads it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=${1:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

files=(tessaly.exe m170.dat m150.dat m130.dat テサリー.chm)
readme=お読みください.txt
folder=dist/win32
version_file=build/win32/tessaly-version
[ -f "$version_file" ] || { echo "make-dist: $version_file is missing; build the presets first (make build)" >&2; exit 1; }
version=$(<"$version_file")
for f in "${files[@]}"; do
  [ -f "$folder/$f" ] || { echo "make-dist: $folder/$f is missing; build the presets first (make build)" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=tessaly-$version
mkdir "$stage/$name"
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
for f in "${files[@]}"; do
  cp -p "$folder/$f" "$stage/$name/$(cp932 "$f")"
done
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$top/tools/dist-readme.txt" |
  iconv -f UTF-8 -t CP932 >"$stage/$name/$(cp932 "$readme")"

zip_file=$out/$name-windows.zip
rm -f "$zip_file"
# In the C locale zip takes the names as they are and adds no UTF-8 forms of them.
(cd "$stage" && LC_ALL=C zip -q -X -r "$zip_file" "$name")
LC_ALL=C zip -T -q "$zip_file" >/dev/null || { echo "make-dist: $zip_file does not test sound" >&2; exit 1; }
echo "${zip_file#"$top"/}"
