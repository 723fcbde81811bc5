#!/usr/bin/env bash
# Builds and runs ui_timing under Wine against the tessaly.exe of one dist folder and the test
# pictures: bench/win/run-ui-timing.sh [win32|win64] (default win32, the program that ships; it
# runs under Wine's i386 loader in qemu-i386).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-win32}
cmake --build --preset win64 --target ui_timing >/dev/null
export TESSALY_DIST_DIR=$PWD/dist/$build TESSALY_PICTURE_DIR=$PWD/build/win64/tests/win/pictures \
       TESSALY_WORK_DIR=$PWD/build/win64/test-work TESSALY_SCREENSHOT_DIR=$PWD/build/win64/screenshots
tools/wine-run.sh build/win64/bench/win/ui_timing.exe
