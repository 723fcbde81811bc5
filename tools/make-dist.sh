#!/usr/bin/env bash
# make dist: one zip per built dist folder, dist/tessaly-VERSION-TARGET.zip, holding a folder of
# the same name with the program and its data files, ready to copy anywhere and run.
#
# The version is the one of CMakeLists.txt's project(), as each build wrote it into
# build/TARGET/tessaly-version. File names inside the zip are stored in
# code page 932, as Japanese Windows reads the names of a zip made without the UTF-8 flag; the
# program itself finds テサリー.chm only on such a system.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

files=(tessaly.exe m170.dat m150.dat m130.dat テサリー.chm)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

for target in win32 win64; do
  version_file=build/$target/tessaly-version
  [ -f "$version_file" ] || { echo "make-dist: $version_file is missing; build the presets first (make build)" >&2; exit 1; }
  version=$(<"$version_file")
  folder=dist/$target name=tessaly-$version-$target
  for f in "${files[@]}"; do
    [ -f "$folder/$f" ] || { echo "make-dist: $folder/$f is missing; build the presets first (make build)" >&2; exit 1; }
  done
  mkdir "$stage/$name"
  for f in "${files[@]}"; do
    cp -p "$folder/$f" "$stage/$name/$(printf '%s' "$f" | iconv -f UTF-8 -t CP932)"
  done
  zip_file=$top/dist/$name.zip
  rm -f "$zip_file"
  # In the C locale zip takes the names as they are and adds no UTF-8 forms of them.
  (cd "$stage" && LC_ALL=C zip -q -X -r "$zip_file" "$name")
  LC_ALL=C zip -T -q "$zip_file" >/dev/null || { echo "make-dist: $zip_file does not test sound" >&2; exit 1; }
  echo "dist/$name.zip"
done
