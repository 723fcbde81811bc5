#!/usr/bin/env bash
# Checks the 32-bit tessaly.exe that ships, by its headers: a 32-bit (PE32) Windows GUI program
# for i386 that needs nothing but the DLLs of Windows itself (no MinGW run-time DLL beside it),
# that carries its version block with the program's version (its manifest: check-manifest.py).
# usage: check-pe.sh OBJDUMP WINDRES tessaly.exe VERSION   (VERSION as 1.0.0.1)
set -uo pipefail
export LC_ALL=C
objdump=$1 windres=$2 exe=$3 version=$4

[ -f "$exe" ] || { echo "FAIL: $exe does not exist (build the dist target first)"; exit 1; }
headers=$("$objdump" -p "$exe" 2>&1) || { echo "FAIL: not a 32-bit Windows executable: $headers"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
resources=$("$windres" -i "$exe" -O rc 2>&1) || fail "no resources readable: $resources"
has() { grep -qE -- "$1" <<<"$headers"; }

has 'file format pei-i386$' || fail "not an i386 PE file: $(grep -m1 'file format' <<<"$headers")"
has '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)$' || fail "not PE32: $(grep -m1 '^Magic' <<<"$headers")"
has '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)$' ||
  fail "not a Windows GUI program: $(grep -m1 '^Subsystem' <<<"$headers")"

# DLLs that every Windows installation has; anything else would have to be shipped beside it.
system_dlls='kernel32|user32|gdi32|shell32|comdlg32|advapi32|msvcrt|comctl32|ole32|oleaut32|shlwapi|version'
imports=$(sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p' <<<"$headers")
[ -n "$imports" ] || fail "no imported DLLs found"
while IFS= read -r dll; do
  [ -n "$dll" ] || continue
  grep -qiE "^($system_dlls)\.dll$" <<<"$dll" || fail "imports $dll, which is not a DLL of Windows"
done <<<"$imports"

# The top level of the resource directory lists the resource types: 0x10 version.
types=$(sed -nE 's/^[0-9a-f]+   Entry: ID: 0x0*([0-9a-f]+),.*/\1/p' <<<"$headers")
grep -qx 10 <<<"$types" || fail "no version resource"

IFS=. read -r v1 v2 v3 v4 <<<"$version"
expected="$v1, $v2, $v3, $v4"
for field in FILEVERSION PRODUCTVERSION; do
  seen=$(sed -nE "s/^ *$field (.*)$/\1/p" <<<"$resources")
  [ "$seen" = "$expected" ] || fail "$field is '$seen', not '$expected'"
done
grep -qE '^ *FILEOS 0x4$' <<<"$resources" || fail "the version block is not for 32-bit Windows (FILEOS 0x4)"
grep -qE '^ *FILETYPE 0x1$' <<<"$resources" || fail "the version block is not an application's (FILETYPE 0x1)"

if [ "$failures" -ne 0 ]; then
  echo "$exe: $failures check(s) failed"
  exit 1
fi
echo "$exe: PE32 i386 Windows GUI, imports $(tr '\n' ' ' <<<"$imports")version $version"
