#!/usr/bin/env bash
# A bench whose caller ends without --stop (a test that ctest ended at its time) goes down whole by
# itself: its wine server, its display and its copy of the template. On a bench of the test's own:
#   bench-owner-test.sh WINE-RUN SCRATCH-DIR TEMPLATE-BENCH
set -uo pipefail
wine_run=$1 scratch=$2 template=$3
# shellcheck source=tools/wine-env.sh
. "$(dirname "$wine_run")/wine-env.sh"
# shellcheck source=tests/win/support/bench-processes.sh
. "$(dirname "$0")/bench-processes.sh"
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
export TESSALY_BENCH_DIR=$scratch TESSALY_BENCH_TEMPLATE=$template
caller=
trap '[ -z "$caller" ] || kill "$caller" 2>/dev/null; "$wine_run" --stop 2>/dev/null; rm -rf "$scratch"' EXIT

# The caller: brings the bench up, says so, and stays until it is ended.
mkfifo "$scratch/said"
bash -c '"$1" --start && echo up && exec sleep 600' caller "$wine_run" >"$scratch/said" &
caller=$!
read -r said <"$scratch/said"
[ "$said" = up ] || { echo "the bench did not come up"; exit 1; }
display=$(<"$scratch/display")
# The display server itself, by id and start time: the display's number may be another bench's
# by the time the check looks, as every bench's Xvfb picks the first free one.
xvfb=$(bench_xvfb "$scratch") && xvfb_started=$(start_time_of "$xvfb")
[ -n "$xvfb" ] && [ -n "$xvfb_started" ] || { echo "no keeper with its Xvfb holds the bench up"; exit 1; }
lock=$(wine_server_lock "$scratch/prefix") || { echo "no wine server runs for the bench's prefix"; exit 1; }

kill "$caller" && wait "$caller" 2>/dev/null
caller=
# The keeper lets go of its lock once the bench is down.
if ! timeout 120 flock "$scratch/keeper.lock" true; then
  echo "the bench is still up two minutes after its caller ended"
  exit 1
fi
status=0
wine_lock_held "$lock" && { echo "the bench's wine server outlives its caller"; status=1; }
[ "$(start_time_of "$xvfb")" = "$xvfb_started" ] && { echo "the display $display outlives its caller"; status=1; }
[ ! -e "$scratch/prefix" ] || { echo "the copy of the template outlives its caller"; status=1; }
exit $status
