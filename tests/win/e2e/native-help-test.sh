#!/usr/bin/env bash
# Runs the test of make run's help viewer on a bench of its own, made as make run makes its bench
# (TESSALY_NATIVE_HELP=1), then saves a screenshot of the screen with the viewer open and ends the
# viewers that this run started, which are Linux processes that the wine server does not end.
# usage: native-help-test.sh WINE-RUN TEST.exe SCREENSHOT.png   (TESSALY_BENCH_DIR set)
#
# The viewers of this run are told from any other by a mark in their environment, which they
# inherit from the test through the program, the shell's "open" and winebrowser: a viewer that
# someone else opened, even on the same help file, is neither counted nor ended. One such viewer
# is opened here before the test, and must still run afterwards.
set -uo pipefail
wine_run=$1 test_exe=$2 shot=$3
# shellcheck source=tessaly.names
. "$(dirname "${BASH_SOURCE[0]}")/../../../tessaly.names"
export TESSALY_NATIVE_HELP=1
TESSALY_HELP_RUN="native-help-$$-$(date +%s%N)"
export TESSALY_HELP_RUN

# The process ids of the xchm processes whose environment holds this run's mark.
viewers_of_this_run() {
  local dir
  for dir in /proc/[0-9]*; do
    local program
    program=$(tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n 1)
    case "$program" in xchm | */xchm) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "TESSALY_HELP_RUN=$TESSALY_HELP_RUN" && echo "${dir#/proc/}"
  done
}

"$wine_run" --start || { echo "native-help-test: the bench did not start" >&2; exit 1; }
display=$(<"$TESSALY_BENCH_DIR/display")  # the display the bench's keeper wrote down
DISPLAY=$display env -u TESSALY_HELP_RUN xchm "$TESSALY_DIST_DIR/$TESSALY_HELP_NAME" </dev/null >/dev/null 2>&1 &
other=$!

"$wine_run" "$test_exe"
status=$?
[ "$status" -eq 0 ] || echo "native-help-test: the test program ended with status $status" >&2
mkdir -p "$(dirname "$shot")"
import -display "$display" -window root "$shot" 2>/dev/null || echo "native-help-test: no screenshot" >&2
mapfile -t own < <(viewers_of_this_run)
[ "${#own[@]}" -eq 0 ] || kill "${own[@]}" 2>/dev/null
# Ended only while it still runs: an id whose process has gone may be another program's by now.
if kill -0 "$other" 2>/dev/null; then
  kill "$other" 2>/dev/null
else
  echo "native-help-test: the viewer opened before the test (pid $other) no longer runs" >&2
  status=1
fi
"$wine_run" --stop
exit $status
