#!/usr/bin/env bash
# Times whole processes on the same 630 x 630 job: build/native/bench/blend-files BG MASK INSERT OUT
# against ImageMagick's `composite BG INSERT MASK OUT`, and measures the peak resident memory of
# blend-files. Needs the native build (cmake --build --preset native).
#   bench/compare-imagemagick.sh [RUNS]      RUNS processes of each, 20 unless given
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
blend=$root/build/native/bench/blend-files
mask=$root/build/native/masks/m150.dat
runs=${1:-20}
for f in "$blend" "$mask"; do
  [ -e "$f" ] || { echo "compare-imagemagick: $f is missing: build the native preset first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "compare-imagemagick: /usr/bin/time is missing (tools/bootstrap.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert rose: -resize 630x630! -strip -type truecolor "BMP3:$work/bg.bmp"
convert wizard: -resize 630x630! -strip -type truecolor "BMP3:$work/insert.bmp"
cp "$mask" "$work/mask.bmp"  # the same bytes, under a name ImageMagick knows

# Milliseconds per process, over $runs processes after one to warm the caches.
per_process_ms() {
  "$@" >/dev/null
  local start end
  start=$(date +%s%N)
  for ((n = 0; n < runs; n++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
}

ours=$(per_process_ms "$blend" "$work/bg.bmp" "$work/mask.bmp" "$work/insert.bmp" "$work/ours.bmp")
theirs=$(per_process_ms composite "$work/bg.bmp" "$work/insert.bmp" "$work/mask.bmp" "$work/theirs.bmp")

peak=0
for ((n = 0; n < 5; n++)); do
  kib=$(/usr/bin/time -f '%M' "$blend" "$work/bg.bmp" "$work/mask.bmp" "$work/insert.bmp" "$work/ours.bmp" 2>&1 >/dev/null)
  [ "$kib" -gt "$peak" ] && peak=$kib
done

echo "blend-files: $ours ms per process ($runs runs)"
echo "composite:   $theirs ms per process ($runs runs)"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "composite / blend-files: %.1fx (target at least 10x)\n", b / a }'
awk -v k="$peak" 'BEGIN { printf "peak resident memory of blend-files: %d KiB = %.2f MiB (target under 6 MiB)\n", k, k / 1024 }'
