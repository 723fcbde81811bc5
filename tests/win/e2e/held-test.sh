#!/usr/bin/env bash
# Runs the suite of files held by another program with an open watcher beside it (open-watch.py),
# which tells the suite when the program tries to open a file that the suite holds, so that the
# suite lets go at that moment and no other. The watcher is this script's own child, ended by its
# id when the suite is done.
# usage: held-test.sh WINE-RUN TEST.exe   (TESSALY_BENCH_DIR and TESSALY_WORK_DIR set)
set -uo pipefail
wine_run=$1 test_exe=$2
shift 2
export TESSALY_OPEN_WATCH=$TESSALY_WORK_DIR/open-watch
rm -rf "$TESSALY_OPEN_WATCH" && mkdir -p "$TESSALY_OPEN_WATCH" || exit 1
python3 "$(dirname "${BASH_SOURCE[0]}")/open-watch.py" "$TESSALY_OPEN_WATCH" &
watcher=$!
"$wine_run" "$test_exe" "$@"
status=$?
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
exit $status
