#!/usr/bin/env bash
# Builds and runs compose_timing under Wine on the test pictures and the medium mask, then checks
# that both readings wrote the same file.   bench/win/run-compose-timing.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset win64 --target compose_timing dist test_pictures >/dev/null

# Wine sees the Linux root as drive Z:.
winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }

pictures=build/win64/tests/win/pictures
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
tools/wine-run.sh build/win64/bench/win/compose_timing.exe \
  "$(winpath $pictures/background.bmp)" "$(winpath dist/win64/m150.dat)" \
  "$(winpath $pictures/insert.bmp)" "$(winpath "$out")" "${1:-9}"
if cmp -s "$out/buffered.bmp" "$out/literal.bmp"; then echo "outputs identical"; else echo "outputs differ"; exit 1; fi
