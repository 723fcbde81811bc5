#!/usr/bin/env bash
# Checks that a tessaly.exe is built hardened and stripped, by its headers and contents:
# - DllCharacteristics has DYNAMIC_BASE (address space layout randomisation), NX_COMPAT (no
#   execution of data) and TERMINAL_SERVICE_AWARE, and in a 64-bit program HIGH_ENTROPY_VA;
# - no symbol table and no debug section is left;
# - the stack protector is in: the program holds __stack_chk_fail, which the linker takes (from
#   the program's own static library, framework/stack_guard.cpp, or else from the protector's run
#   time) only when protected code calls it (a stripped program keeps its message, not its name);
# - the guard is the program's own, seeded without loading a DLL: no function of the crypto API
#   is imported (the run time's guard calls CryptAcquireContextA in a constructor, before WinMain
#   has locked the DLL search, and that loads the crypto provider and its DLLs by name);
# - from ADVAPI32 it imports only what the save needs to compare the old file's access rules with
#   the new file's (GetFileSecurityW, GetSecurityDescriptorDacl): anything else is named.
# usage: check-hardening.sh OBJDUMP tessaly.exe
set -uo pipefail
export LC_ALL=C
objdump=$1 exe=$2

[ -f "$exe" ] || { echo "FAIL: $exe does not exist (build the dist target first)"; exit 1; }
headers=$("$objdump" -p "$exe" 2>&1) || { echo "FAIL: not a Windows executable: $headers"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# objdump -p lists the flags that are set, one a line, below DllCharacteristics.
flags=$(awk '/^DllCharacteristics/ { on = 1; next } on && /^\t\t\t\t\t[A-Z_]+$/ { print $1; next } on { exit }' <<<"$headers")
want=(DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE)
grep -qE '^Magic[[:space:]]+020b' <<<"$headers" && want+=(HIGH_ENTROPY_VA)
for flag in "${want[@]}"; do
  grep -qx "$flag" <<<"$flags" || fail "DllCharacteristics lacks $flag (has: $(tr '\n' ' ' <<<"$flags"))"
done

symbols=$("$objdump" -t "$exe" 2>&1)
grep -qx 'no symbols' <<<"$symbols" || fail "a symbol table is left ($(grep -c '^\[' <<<"$symbols") symbols)"
# Section names longer than eight characters (.debug_info and the like) are kept in the symbol
# table's strings; a section is named by an offset into them ("/4") where that table is gone.
debug=$("$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ && ($2 ~ /^\.debug/ || $2 ~ /^\//) { print $2 }')
[ -z "$debug" ] && ! grep -q '\.debug' <<<"$symbols" || fail "debug sections are left: $(tr '\n' ' ' <<<"$debug")"

grep -qaF '*** stack smashing detected ***' "$exe" ||
  fail "no stack protector: __stack_chk_fail is not linked in (built without -fstack-protector-strong)"

advapi32=$(awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+  / { print dll "!" $3 }' <<<"$headers" |
  grep -iE '^advapi32\.dll!')
crypto=$(grep -iE '!Crypt' <<<"$advapi32" | tr '\n' ' ')
[ -z "$crypto" ] || fail "imports the crypto API, which loads DLLs by name before WinMain: $crypto"
others=$(grep -viE '!(Crypt|GetFileSecurityW$|GetSecurityDescriptorDacl$)' <<<"$advapi32" | tr '\n' ' ')
[ -z "${others// /}" ] || fail "imports from ADVAPI32 more than the save's GetFileSecurityW and GetSecurityDescriptorDacl: $others"

if [ "$failures" -ne 0 ]; then
  echo "$exe: $failures check(s) failed"
  exit 1
fi
echo "$exe: $(tr '\n' ' ' <<<"$flags")stripped, stack protector in, from ADVAPI32 $(sed 's/.*!//' <<<"$advapi32" | tr '\n' ' ')"
