#!/usr/bin/env bash
# Builds and runs compose_timing under Wine on the test pictures and the medium mask, then checks
# that both readings wrote the same file.   bench/win/run-compose-timing.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tessaly.names
. tessaly.names
cmake --build --preset win64 --target compose_timing dist test_pictures >/dev/null

win64=$TESSALY_BUILD_ROOT/win64
pictures=$win64/tests/win/pictures
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# compose_timing reads the build's paths through drive Z: itself.
tools/wine-run.sh "$win64/bench/win/compose_timing.exe" \
  "$(realpath $pictures/background.bmp)" "$(realpath "$TESSALY_DIST_ROOT/win64/${TESSALY_MASK_NAMES[1]}")" \
  "$(realpath $pictures/insert.bmp)" "$out" "${1:-9}"
if cmp -s "$out/buffered.bmp" "$out/literal.bmp"; then echo "outputs identical"; else echo "outputs differ"; exit 1; fi
