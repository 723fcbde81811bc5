#!/usr/bin/env bash
# The wine server of a bench (tools/wine-run.sh, tools/wine-env.sh), on benches of the test's own:
# - no copy of a template is taken while the template's server runs (its registry is then half
#   written), and the copy is refused saying so;
# - the server goes down with the bench also when its display has gone first (a run that ctest
#   ended at its time can leave it so): the last caller's --stop ends it, and does not leave it
#   running on a prefix that is then deleted.
#   bench-server-test.sh WINE-RUN SCRATCH-DIR TEMPLATE-BENCH
set -uo pipefail
wine_run=$1 scratch=$2 template=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# shellcheck source=tools/wine-env.sh
. "$(dirname "$wine_run")/wine-env.sh"
# shellcheck source=tests/win/support/bench-processes.sh
. "$(dirname "$0")/bench-processes.sh"

status=0
# On any way out: the benches down (--stop ends a bench's server by its prefix).
trap 'for b in "$scratch"/*/; do TESSALY_BENCH_DIR=$b "$wine_run" --stop 2>/dev/null; done; rm -rf "$scratch"' EXIT

# A template of the test's own, a copy of the suite's, brought up and kept up.
template_copy() (
  export TESSALY_BENCH_DIR=$scratch/template TESSALY_BENCH_TEMPLATE=$template
  mkdir -p "$TESSALY_BENCH_DIR" && wine_setup "$TESSALY_BENCH_DIR/prefix" && wine_copy_prefix "$template"
)
template_copy || { echo "no copy of the template could be made"; exit 1; }
TESSALY_BENCH_DIR=$scratch/template "$wine_run" --start || { echo "the test's template did not come up"; exit 1; }
refusal=$(TESSALY_BENCH_DIR=$scratch/copy TESSALY_BENCH_TEMPLATE=$scratch/template "$wine_run" --start 2>&1)
if [ $? = 0 ]; then
  echo "a copy of the template was taken while its server ran"
  status=1
elif [[ $refusal != *"a wine server runs for the template prefix"* ]]; then
  echo "the copy failed without saying why: $refusal"
  status=1
fi
TESSALY_BENCH_DIR=$scratch/copy "$wine_run" --stop
TESSALY_BENCH_DIR=$scratch/template "$wine_run" --stop

export TESSALY_BENCH_DIR=$scratch/lost-display TESSALY_BENCH_TEMPLATE=$template
"$wine_run" --start || { echo "the bench did not come up"; exit 1; }
lock=$(wine_server_lock "$TESSALY_BENCH_DIR/prefix") || { echo "no wine server runs for the bench's prefix after --start"; exit 1; }
# The display goes first.
xvfb=$(bench_xvfb "$TESSALY_BENCH_DIR")
[ -n "$xvfb" ] && end_and_wait TERM "$xvfb" "$xvfb" 60 || { echo "the bench's display did not end"; exit 1; }
"$wine_run" --stop || { echo "wine-run --stop failed"; exit 1; }
# --stop waits for the server to end: by the time it returns, the lock is free.
if wine_lock_held "$lock"; then
  echo "the bench's wine server still runs after --stop, its display gone and its prefix deleted"
  status=1
fi
exit $status
