#!/usr/bin/env bash
# make run: starts the win64 program under Wine.
#   tools/run-program.sh dist/win64/tessaly.exe
# With a display ($DISPLAY answers), the program opens there and the command ends with it.
# Without one, it runs on a private virtual display: once its main dialog is up, a screenshot is
# saved (build/win64/screenshots/run.png), its path is printed, and everything is stopped again.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=${1:?usage: $0 path/to/tessaly.exe}
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
build=$root/build/win64
caption="テサリー Ver1.0"
wine_dir=/usr/lib/wine

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's display, and a prefix of its own (made by Wine on first use): the test bench's
  # prefix runs everything in a virtual desktop, which a person does not want here.
  export WINEPREFIX=$build/wine-display/prefix WINESERVER=$wine_dir/wineserver64 WINEARCH=win64
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  mkdir -p "$(dirname "$WINEPREFIX")"
  cd "$(dirname "$exe")" && exec "$wine_dir/wine64" "$exe"
fi

# No display: a bench of our own (its own folder, so that a test run is not disturbed).
export TESSALY_BENCH_DIR=$build/wine-run-bench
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
WINEPREFIX=$TESSALY_BENCH_DIR/prefix "$wine_dir/wineserver64" -k 2>/dev/null
wait "$program" 2>/dev/null
"$root/tools/wine-run.sh" --stop
exit $status
