#!/usr/bin/env bash
# The bench's record of its display server (tools/wine-run.sh's state): a bench whose Xvfb has
# gone, its process id since given to another process, is not taken for one that is up, and that
# other process is not ended when the bench is taken down. (A process of this machine ended by
# mistake may be a Wine program that has not finished its start: its parent is then told only
# "error 1359".) Works on a bench folder of its own that never comes up:
#   bench-display-test.sh WINE-RUN SCRATCH-DIR
set -uo pipefail
wine_run=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch/users" || exit 1
export TESSALY_BENCH_DIR=$scratch

sleep 300 & reused=$!   # stands for a process that was given the id of the bench's ended Xvfb
# The ended Xvfb's socket, left behind as a server that was killed leaves it: at a display number
# far above those that Xvfb -displayfd hands out.
display=$((60000 + $$ % 5000))
socket=/tmp/.X11-unix/X$display
trap 'kill "$reused" 2>/dev/null; rm -f "$socket"' EXIT
mkdir -p /tmp/.X11-unix
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$socket" || exit 1
# The Xvfb started at another time than the process that has its id now.
printf 'display=:%s\nxvfb_pid=%s\nxvfb_started=1\n' "$display" "$reused" >"$scratch/state"

# The last run leaving takes the bench down.
"$wine_run" --stop || { echo "wine-run --stop failed"; exit 1; }
status=0
if ! kill -0 "$reused" 2>/dev/null; then
  echo "taking the bench down ended process $reused, which has the id of its Xvfb but is another process"
  status=1
fi
rm -rf "$scratch"
exit $status
