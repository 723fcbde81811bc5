#!/usr/bin/env bash
# Runs ctest for each preset named on the command line, then prints one closing line with the
# totals of all of them, and fails if any test failed.
set -uo pipefail
cd "$(dirname "$0")/.."
passed=0 failed=0 status=0
for preset in "$@"; do
  echo "== testing $preset"
  log=$(mktemp)
  ctest --preset "$preset" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # ctest's own summary: "100% tests passed, 0 tests failed out of 12"
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  elif grep -q 'No tests were found' "$log"; then
    echo "run-tests: preset $preset has no tests"; status=1
  fi
  rm -f "$log"
done
echo "total: $passed passed, $failed failed"
exit $status
