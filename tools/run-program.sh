#!/usr/bin/env bash
# make run: starts tessaly.exe under Wine: the 32-bit program that ships (dist/win32) where Wine's
# 32-bit route is installed (tools/bootstrap.sh installs it), else the 64-bit build of the same
# sources (dist/win64), and says so.
# With a display ($DISPLAY answers), the program opens there and the command ends with it.
# Without one, it runs on a private virtual display: once its main dialog is up, a screenshot is
# saved (screenshots/run.png in the win64 build), its path is printed, and everything is stopped again.
# Either way F1 and ヘルプ(&H) show the help file in xchm, a native viewer (tools/wine-env.sh).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tools/wine-env.sh
. "$root/tools/wine-env.sh"
# shellcheck source=tessaly.names
. "$root/tessaly.names"
build=$root/$TESSALY_BUILD_ROOT/win64
# The main dialog's caption, as the build made it from the texts and the version.
caption=$(<"$build/tessaly-caption") || { echo "run-program: build the presets first (make build)" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's display, and a prefix of its own: the test bench's prefix runs everything in a
  # virtual desktop, which a person does not want here.
  wine_setup "$root/$TESSALY_BUILD_ROOT/wine-display/prefix"
  headless=0
else
  # No display: a bench of our own (its own folder, so that a test run is not disturbed).
  export TESSALY_BENCH_DIR=$root/$TESSALY_BUILD_ROOT/wine-run-bench
  wine_setup "$TESSALY_BENCH_DIR/prefix"
  headless=1
fi

if [ "$wine32_route" = 1 ]; then
  exe=$root/$TESSALY_DIST_ROOT/win32/tessaly.exe
  echo "run-program: starting the 32-bit program, $exe"
else
  exe=$root/$TESSALY_DIST_ROOT/win64/tessaly.exe
  echo "run-program: Wine's 32-bit route is not installed (tools/bootstrap.sh installs it);" \
       "starting the 64-bit build, $exe"
fi

if [ "$headless" = 0 ]; then
  wine_make_prefix
  wine_prefix_fonts
  wine_native_help
  cd "$(dirname "$exe")" && exec "$wine64" "$exe"
fi
export TESSALY_NATIVE_HELP=1

shots=$build/screenshots
shot=$shots/run.png
mkdir -p "$shots"
cmake --build --preset win64 --target winshot >/dev/null || exit 1
winshot=$build/tests/win/winshot.exe

"$root/tools/wine-run.sh" --start || exit 1
trap '"$root/tools/wine-run.sh" --stop' EXIT
(cd "$(dirname "$exe")" && exec "$root/tools/wine-run.sh" "$exe") &
program=$!
rm -f "$shot"
if "$root/tools/wine-run.sh" "$winshot" "$caption" "$shot" 60; then
  echo "run-program: no display here; the main dialog ran on a private one: $shot"
  status=0
else
  echo "run-program: the main dialog did not appear" >&2
  status=1
fi
# End the program through its wine server; its runner then leaves the bench, which stops.
trap - EXIT
"$WINESERVER" -k 2>/dev/null
wait "$program" 2>/dev/null
"$root/tools/wine-run.sh" --stop
exit $status
