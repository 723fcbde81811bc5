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
# runs several (and changes the prefix between them) keeps it up from --start to --stop. A program
# run on a bench that is up already leaves it up. The bench's display and its end belong to a
# keeper process (tools/wine-bench-keeper.py), which also takes the bench down when the caller that
# brought it up ends without --stop (a test that ctest ended at its time).
# With TESSALY_NATIVE_HELP=1 (make run, and the test of its set-up) the shell's "open" of a .chm
# file starts a native viewer instead of Wine's.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
bench=${TESSALY_BENCH_DIR:-$root/$TESSALY_SHARED_BENCH}
if [ -n "${TESSALY_BENCH_TEMPLATE:-}" ] && [ "$(realpath -m "$TESSALY_BENCH_TEMPLATE")" = "$(realpath -m "$bench")" ]; then
  unset TESSALY_BENCH_TEMPLATE  # the template itself: made with wineboot, never copied onto itself
fi
keeper_lock=$bench/keeper.lock  # held by the keeper for as long as the bench is up

wine_setup "$bench/prefix"

mkdir -p "$bench"

# Whether the bench is up: its keeper holds its lock.
bench_up() {
  [ -f "$keeper_lock" ] && ! flock -n "$keeper_lock" true
}

# Brings the bench up for the caller $1: it stays up until --stop, or until that process ends.
start_bench() {
  # What a keeper that was killed left: the server of its prefix (the display went with it).
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
  local display
  # The keeper prints the display once it answers; it ends, printing nothing, where none starts.
  display=$(setsid -f "$root/tools/wine-bench-keeper.py" "$bench" "$1" -- -screen 0 1280x1024x24 -nolisten tcp -noreset \
    </dev/null 2>>"$bench/keeper.log" 8>&- 9>&-)
  [ -n "$display" ] || { echo "wine-run: the display did not start (see $bench/keeper.log, $bench/xvfb.log)" >&2; return 1; }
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
  if bench_up && [ -p "$bench/control" ]; then
    # Read and write, so that the open never waits for a reader: the keeper reads the line and
    # takes the bench down, and its lock is free once it has.
    local control
    exec {control}<>"$bench/control"
    echo stop >&"$control"
    exec {control}>&-
    flock "$keeper_lock" true
  fi
  # What a keeper that was killed left behind: its server, and its copy of the template.
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w 2>/dev/null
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

# $1: the process whose end takes the bench down, where this call brings it up (brought_up=1).
# A bench that is up already is joined as it is.
join() {
  if bench_up; then
    DISPLAY=$(<"$bench/display") && export DISPLAY && return 0
  fi
  if ! start_bench "$1"; then
    echo "wine-run: the bench in $bench did not come up; the end of its wineboot.log:" >&2
    tail -n 20 "$bench/wineboot.log" >&2 2>/dev/null
    stop_bench  # what did come up of it (the display) goes again
    return 1
  fi
  brought_up=1
}

brought_up=0
case "${1:-}" in
  --start)    with_lock join "$PPID"; exit $? ;;
  --stop)     with_lock stop_bench; exit $? ;;
  # The template for the tests' benches: made ready, then stopped, so that a copy of it is whole.
  # Where someone else has it up, it stays up (and no copy is taken until it is down). One made
  # already is not brought up again: its server would run, and copies be refused, for nothing
  # (the presets' test runs, side by side, each begin with this step).
  --template)
    wine_make_prefix --check && ! bench_up && exit 0
    with_lock join $$ && { [ "$brought_up" = 0 ] || with_lock stop_bench; }; exit $? ;;
  "")         echo "usage: $0 prog.exe [args...] | --start | --stop | --template" >&2; exit 2 ;;
esac

# Run one program: on the bench that is up, or on one brought up for this program alone.
with_lock join $$ || exit 1
if [ "$brought_up" = 1 ]; then trap 'with_lock stop_bench' EXIT; fi
"$wine64" "$@" 9>&-
status=$?
exit $status
