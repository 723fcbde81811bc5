#!/usr/bin/env bash
# Runs a Windows program of the win64 or win32 build under Wine, on a private X display:
#   tools/wine-run.sh prog.exe args...   run it and pass its exit status through
#   tools/wine-run.sh --start            bring the bench up for the calling script's runs
#   tools/wine-run.sh --stop             the calling script is done with the bench
#   tools/wine-run.sh --template         make the bench's prefix ready, and leave its server stopped
#                                        (ctest's set-up test, for the tests' copies of it)
#
# The bench is one Xvfb display, one Wine prefix and its wine server, all under
# $TESSALY_BENCH_DIR (default build/wine-bench: the prefix holds the 32-bit and the 64-bit system
# folders, tools/wine-env.sh). Its prefix is made once with wineboot, or, with
# TESSALY_BENCH_TEMPLATE (another bench's folder), anew as a copy of that bench's prefix each time
# the bench comes up: each test has a bench of its own, a copy of the template that the set-up
# test made, so that tests run side by side, each with its own display and its own registry.
# The bench comes up for a program when none is up and goes down again after it; a script that
# runs several (and changes the prefix between them) keeps it up from --start to --stop. Each
# caller is recorded by its process id, and the bench is stopped when the last of them is done.
# With TESSALY_NATIVE_HELP=1 (make run, and the test of its set-up) the shell's "open" of a .chm
# file starts a native viewer instead of Wine's.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
# shellcheck source=tessaly.names
. "$root/tessaly.names"
bench=${TESSALY_BENCH_DIR:-$root/$TESSALY_SHARED_BENCH}
if [ -n "${TESSALY_BENCH_TEMPLATE:-}" ] && [ "$(realpath -m "$TESSALY_BENCH_TEMPLATE")" = "$(realpath -m "$bench")" ]; then
  unset TESSALY_BENCH_TEMPLATE  # the template itself: made with wineboot, never copied onto itself
fi
state=$bench/state              # DISPLAY, the Xvfb process id and its start time of the running bench
users=$bench/users              # one file per test run using the bench: ctest's process id, holding its start time

wine_setup "$bench/prefix"

mkdir -p "$bench" "$users"

# The start time of process $1 (field 22 of /proc/PID/stat, in clock ticks since boot): with its
# id, it names one process, where the id alone may be given again to a later one. Empty when the
# process has gone. (The second field, the name, may hold spaces: the fields are counted after it.)
started() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  echo "${20}"
}

# Whether process $1 is still the one that started at time $2. A signal goes to a process id only
# after this: an id whose process has gone is given to a later process (any program of the
# machine, a Wine program in its start among them), and this machine's ids come round in minutes.
same_process() {
  [ -n "${1:-}" ] && [ -n "${2:-}" ] && [ "$(started "$1")" = "$2" ]
}

# Reads DISPLAY and the Xvfb pid of a running bench; fails when there is none. A state whose Xvfb
# has gone (killed, as a run's time-out may kill it, leaving its socket) names no running bench,
# whatever process has that id now.
read_state() {
  [ -f "$state" ] || return 1
  xvfb_started=
  # shellcheck disable=SC1090
  . "$state"
  same_process "${xvfb_pid:-}" "$xvfb_started" && [ -S "/tmp/.X11-unix/X${display#:}" ]
}

start_bench() {
  if read_state; then return 0; fi
  rm -f "$state"
  local fifo=$bench/displayfd
  rm -f "$fifo" && mkfifo "$fifo"
  # -displayfd picks a free display number and writes it when the server is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" </dev/null >"$bench/xvfb.log" 2>&1 9>&- &
  local pid=$! pid_started
  pid_started=$(started "$pid")
  local number
  if ! read -r -t 30 number <"$fifo"; then
    echo "wine-run: Xvfb did not start (see $bench/xvfb.log)" >&2
    same_process "$pid" "$pid_started" && kill "$pid" 2>/dev/null
    rm -f "$fifo"
    return 1
  fi
  rm -f "$fifo"
  printf 'display=:%s\nxvfb_pid=%s\nxvfb_started=%s\n' "$number" "$pid" "$pid_started" >"$state"
  read_state
  export DISPLAY=$display
  if [ -n "${TESSALY_BENCH_TEMPLATE:-}" ]; then
    wine_copy_prefix "$TESSALY_BENCH_TEMPLATE" || return 1
  elif ! wine_make_prefix --check; then
    echo "wine-run: making the Wine prefix $WINEPREFIX" >&2
    wine_make_prefix
    "$WINESERVER" -w 2>/dev/null  # the server that wineboot started on its own has ended
  fi
  # A persistent server: it stays up between the programs of the run until it is told to go.
  # Nothing started here may keep the caller's output open (ctest waits for it), nor the lock.
  "$WINESERVER" -p </dev/null >"$bench/wineserver.log" 2>&1 9>&-
  if [ ! -f "$WINEPREFIX/.tessaly-desktop" ]; then
    # Every program in one virtual desktop of the display's size: Wine then draws the frames and
    # captions itself, and a minimised window as the system shows it, as on a Windows screen.
    "$wine64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
      </dev/null >>"$bench/wineboot.log" 2>&1 9>&- &&
    "$wine64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f \
      </dev/null >>"$bench/wineboot.log" 2>&1 9>&- &&
    : >"$WINEPREFIX/.tessaly-desktop"
    # The desktop already started by wineboot is not a virtual one: start again.
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w 2>/dev/null
    "$WINESERVER" -p </dev/null >>"$bench/wineserver.log" 2>&1 9>&-
  fi
  wine_prefix_fonts
  # make run's bench: the help file opens in a native viewer (the test bench keeps Wine's own).
  if [ "${TESSALY_NATIVE_HELP:-0}" = 1 ]; then wine_native_help; fi
  # Starts Wine's own services now, so that they do not inherit the output of a test.
  "$wine64" wineboot </dev/null >>"$bench/wineboot.log" 2>&1 9>&-
}

stop_bench() {
  # The prefix's server goes whether or not its display is still there: a run that ctest ended at
  # its time can leave a server behind whose display has gone.
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  if read_state; then
    same_process "$xvfb_pid" "$xvfb_started" && kill "$xvfb_pid" 2>/dev/null
    for _ in $(seq 50); do same_process "$xvfb_pid" "$xvfb_started" || break; sleep 0.1; done
  fi
  rm -f "$state"
  # A copy of the template is made anew as the bench comes up again: this one goes now.
  if [ -n "${TESSALY_BENCH_TEMPLATE:-}" ]; then rm -rf "$WINEPREFIX"; fi
}

# Serialises every change of the bench between concurrent callers.
with_lock() {
  exec 9>"$bench/lock"
  flock 9
  "$@"
  local rc=$?
  flock -u 9
  exec 9>&-
  return $rc
}

# Forgets test runs whose ctest has ended without its clean-up (interrupted): no process of that
# id runs any more, or the one that does started at another time.
prune_users() {
  local f now
  for f in "$users"/*; do
    [ -e "$f" ] || continue
    now=$(started "$(basename "$f")")
    if [ -z "$now" ] || [ "$now" != "$(cat "$f" 2>/dev/null)" ]; then rm -f "$f"; fi
  done
}

join() {  # $1: the process id of the caller
  prune_users
  # With no caller left, whatever is up of the bench is what a run ended before its clean-up left
  # behind (ctest ends a test that overruns its time, and the display or the server outlive it):
  # it is taken down, so that this run starts on a fresh one (a fresh copy of the template).
  if [ -z "$(ls -A "$users")" ]; then stop_bench; fi
  if ! start_bench; then
    echo "wine-run: the bench in $bench did not come up; the end of its wineboot.log:" >&2
    tail -n 20 "$bench/wineboot.log" >&2 2>/dev/null
    stop_bench  # what did come up of it (the display) goes again
    return 1
  fi
  started "$1" >"$users/$1"
}

leave() {
  rm -f "$users/$1"
  prune_users
  if [ -z "$(ls -A "$users")" ]; then stop_bench; fi
}

# The template for the tests' benches: made ready, then stopped, so that a copy of it is whole.
# Where someone else has the bench up, it stays up (and no copy is taken until it is down).
make_template() {
  join $$ && leave $$
}

case "${1:-}" in
  --start)    with_lock join "$PPID"; exit $? ;;
  --stop)     with_lock leave "$PPID"; exit $? ;;
  --template) with_lock make_template; exit $? ;;
  "")         echo "usage: $0 prog.exe [args...] | --start | --stop | --template" >&2; exit 2 ;;
esac

# Run one program: join the bench of the current test run, or bring one up for this program alone.
with_lock join $$ || exit 1
trap 'with_lock leave $$' EXIT
read_state
export DISPLAY=$display
"$wine64" "$@" 9>&-
status=$?
exit $status
