#!/usr/bin/env bash
# Times whole processes on the same 630 x 630 job: build/native/bench/blend-files BG MASK INSERT OUT
# against ImageMagick's `composite BG INSERT MASK OUT`, and measures the peak resident memory of
# blend-files. Needs the native build (cmake --build --preset native).
#   bench/compare-imagemagick.sh [RUNS]      RUNS processes of each, 20 unless given
# The timing is hyperfine's (Debian's hyperfine): warm-up runs first, then mean and spread of the
# runs, all of its figures kept in build/native/bench/compare-imagemagick.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tessaly.names
. "$root/tessaly.names"
native=$root/$TESSALY_BUILD_ROOT/native
blend=$native/bench/blend-files
mask=$native/masks/${TESSALY_MASK_NAMES[1]}  # the medium mask (中)
pictures=$native/tests/native/pictures  # made by the native build's test pictures
json=$native/bench/compare-imagemagick.json
runs=${1:-20}
for f in "$blend" "$mask" "$pictures/rose.bmp" "$pictures/wizard.bmp"; do
  [ -e "$f" ] || { echo "compare-imagemagick: $f is missing: build the native preset first" >&2; exit 1; }
done
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare-imagemagick: $tool is missing (tools/bootstrap.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$pictures/rose.bmp" "$work/bg.bmp"
cp "$pictures/wizard.bmp" "$work/insert.bmp"
cp "$mask" "$work/mask.bmp"  # the same bytes, under a name ImageMagick knows

ours="$blend $work/bg.bmp $work/mask.bmp $work/insert.bmp $work/ours.bmp"
theirs="composite $work/bg.bmp $work/insert.bmp $work/mask.bmp $work/theirs.bmp"
# Without a shell between: the figures are the processes' own.
hyperfine --shell=none --warmup 3 --runs "$runs" --style basic \
  --command-name blend-files --command-name composite \
  --export-csv "$work/times.csv" --export-json "$json" "$ours" "$theirs"

peak=0
for ((n = 0; n < 5; n++)); do
  # shellcheck disable=SC2086
  kib=$(/usr/bin/time -f '%M' $ours 2>&1 >/dev/null)
  [ "$kib" -gt "$peak" ] && peak=$kib
done

# times.csv: command,mean,stddev,median,user,system,min,max (seconds), one line per command.
ms() { awk -F, -v name="$1" -v col="$2" '$1 == name { printf "%.2f", $col * 1000 }' "$work/times.csv"; }
echo
echo "blend-files: $(ms blend-files 2) ms per process, +- $(ms blend-files 3) ms ($runs runs)"
echo "composite:   $(ms composite 2) ms per process, +- $(ms composite 3) ms ($runs runs)"
awk -v a="$(ms blend-files 2)" -v b="$(ms composite 2)" 'BEGIN { printf "composite / blend-files: %.1fx (target at least 10x)\n", b / a }'
awk -v k="$peak" 'BEGIN { printf "peak resident memory of blend-files: %d KiB = %.2f MiB (target under 6 MiB)\n", k, k / 1024 }'
echo "hyperfine's figures: $json"
