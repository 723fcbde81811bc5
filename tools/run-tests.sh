#!/usr/bin/env bash
# Runs ctest for each preset named on the command line, then prints one closing line with the
# totals of all of them, and fails if any test failed. The presets run at the same time, each with
# its tests side by side, as many at once as the machine has cores (each Wine test on a bench of
# its own): the Wine suites of one preset wait on their displays and servers much of the time, and
# the native tests and the 32-bit build's checks fill those gaps. Each preset's output is printed
# whole once it ends, in the order of the command line.
#
# The counts come from ctest's JUnit report of each run (--output-junit), one <testcase> per test:
# status "run" passed, "fail" failed; "notrun" failed too (a fixture it needs failed, or it could
# not start), except a test that skipped itself (its skip return code or output), which counts
# neither way. Disabled tests are not counted.
set -uo pipefail
cd "$(dirname "$0")/.."
passed=0 failed=0 skipped=0 status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A runs
for preset in "$@"; do
  ctest --preset "$preset" --parallel "$(nproc)" --output-junit "$work/$preset.xml" >"$work/$preset.log" 2>&1 &
  runs[$preset]=$!
done
for preset in "$@"; do
  wait "${runs[$preset]}" || status=1
  echo "== testing $preset"
  cat "$work/$preset.log"
  report=$work/$preset.xml
  if [ ! -s "$report" ]; then
    echo "run-tests: preset $preset wrote no test report"; status=1; continue
  fi
  read -r p f s < <(awk '
    /<testcase / { if (match($0, /status="[a-z]*"/)) state = substr($0, RSTART + 8, RLENGTH - 9)
                   if (state == "run") p++; else if (state == "fail") f++; else if (state == "notrun") pending = 1; next }
    pending && /<skipped message="SKIP_/ { s++; pending = 0; next }
    pending && /<\/testcase>/ { f++; pending = 0 }
    END { printf "%d %d %d\n", p, f, s }' "$report")
  if [ $((p + f + s)) -eq 0 ]; then
    echo "run-tests: preset $preset has no tests"; status=1
  fi
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
done
[ "$skipped" -eq 0 ] || echo "run-tests: $skipped test(s) skipped themselves"
echo "total: $passed passed, $failed failed"
exit $status
