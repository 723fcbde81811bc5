#!/usr/bin/env bash
# Runs the test of make run's help viewer on a bench of its own, made as make run makes its bench
# (TESSALY_NATIVE_HELP=1), then saves a screenshot of the screen with the viewer open and ends the
# viewers, which are Linux processes that the wine server does not end.
# usage: native-help-test.sh WINE-RUN TEST.exe SCREENSHOT.png   (TESSALY_BENCH_DIR set)
set -uo pipefail
wine_run=$1 test_exe=$2 shot=$3
export TESSALY_NATIVE_HELP=1

"$wine_run" --start || exit 1
"$wine_run" "$test_exe"
status=$?
# shellcheck disable=SC1091
. "$TESSALY_BENCH_DIR/state"
mkdir -p "$(dirname "$shot")"
import -display "$display" -window root "$shot" 2>/dev/null || echo "native-help-test: no screenshot" >&2
pkill -f "^xchm $TESSALY_DIST_DIR/" 2>/dev/null
"$wine_run" --stop
exit $status
