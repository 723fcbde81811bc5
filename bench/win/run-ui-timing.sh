#!/usr/bin/env bash
# Builds and runs ui_timing under Wine against dist/win64/tessaly.exe and the test pictures.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset win64 --target ui_timing >/dev/null
export TESSALY_DIST_DIR=$PWD/dist/win64 TESSALY_PICTURE_DIR=$PWD/build/win64/tests/win/pictures \
       TESSALY_WORK_DIR=$PWD/build/win64/test-work TESSALY_SCREENSHOT_DIR=$PWD/build/win64/screenshots
tools/wine-run.sh build/win64/bench/win/ui_timing.exe
