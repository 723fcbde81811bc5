#!/usr/bin/env bash
# Builds and runs ui_timing under Wine against the tessaly.exe of one dist folder and the test
# pictures: bench/win/run-ui-timing.sh [win32|win64] (default win32, the program that ships; it
# runs under Wine's i386 loader in qemu-i386).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-win32}
# shellcheck source=tessaly.names
. tessaly.names
cmake --build --preset win64 --target ui_timing >/dev/null
win64=$PWD/$TESSALY_BUILD_ROOT/win64
export TESSALY_DIST_DIR=$PWD/$TESSALY_DIST_ROOT/$build TESSALY_PICTURE_DIR=$win64/tests/win/pictures \
       TESSALY_WORK_DIR=$win64/test-work TESSALY_SCREENSHOT_DIR=$win64/screenshots
tools/wine-run.sh "$win64/bench/win/ui_timing.exe"
