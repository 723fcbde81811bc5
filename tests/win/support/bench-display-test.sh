#!/usr/bin/env bash
# A bench's display goes with its keeper (tools/wine-bench-keeper.py), also when the keeper is
# killed, and --stop then ends the server that the keeper left: nothing of a bench outlives it,
# and nothing of it is ended later by an id that may since name another process (a Wine program
# of another bench in its start, whose parent is then told only "error 1359"). On a bench of the
# test's own, a copy of the template:
#   bench-display-test.sh WINE-RUN SCRATCH-DIR TEMPLATE-BENCH
set -uo pipefail
wine_run=$1 scratch=$2 template=$3
here=$(dirname "$0")
# shellcheck source=tools/wine-env.sh
. "$(dirname "$wine_run")/wine-env.sh"
# shellcheck source=tests/win/support/bench-processes.sh
. "$here/bench-processes.sh"
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
export TESSALY_BENCH_DIR=$scratch TESSALY_BENCH_TEMPLATE=$template
trap '"$wine_run" --stop 2>/dev/null; rm -rf "$scratch"' EXIT

"$wine_run" --start || { echo "the bench did not come up"; exit 1; }
display=$(<"$scratch/display")
keeper=$(bench_keeper "$scratch") xvfb=$(bench_xvfb "$scratch")
[ -n "$keeper" ] && [ -n "$xvfb" ] || { echo "no keeper with its Xvfb holds the bench up"; exit 1; }
lock=$(wine_server_lock "$scratch/prefix") || { echo "no wine server runs for the bench's prefix"; exit 1; }

status=0
if ! end_and_wait KILL "$keeper" "$xvfb" 60; then
  echo "the display $display outlives its keeper, killed"
  status=1
fi
"$wine_run" --stop || { echo "wine-run --stop failed"; exit 1; }
if wine_lock_held "$lock"; then
  echo "the wine server that the killed keeper left still runs after --stop"
  status=1
fi
[ ! -e "$scratch/prefix" ] || { echo "the copy of the template is still there after --stop"; status=1; }
exit $status
