#!/usr/bin/env bash
# Runs the output suite with full disks at hand where the machine lets this run mount them: tmpfs
# drives (root can mount them; elsewhere the suite says that the cases ran on the fault-injecting
# file layer only), each given a drive letter of the bench's prefix for the run: TESSALY_FULL_DISK,
# 800 KiB, which a composite (1,192,014 bytes) overfills half-way, and TESSALY_SHORT_DISK, 1,164 KiB
# (291 pages), which holds all of one but the end of its last write. Mounts and letters go again
# afterwards. It also makes what only the Unix side can make, each folder of the work folder
# marked by a file "made" (the suite skips what is not there), and checks each afterwards, as Wine
# shows the suite a link as the file it leads to and keeps no mode of its own:
#   unix-link/    s.bmp -> target.bmp: still a link
#   links/        dangling.bmp -> gone.bmp (not there), loop.bmp -> loop.bmp: still links, and no
#                 gone.bmp made
#   modes/        m644.bmp, m600.bmp, m640.bmp (owned by another user): no read, write or execute
#                 bit for group or others that it had not, and the same owner
#   append-only/  out.bmp in a folder of attribute +a (root only): made, not deleted
# usage: output-test.sh WINE-RUN TEST.exe   (TESSALY_BENCH_DIR and TESSALY_WORK_DIR set)
set -uo pipefail
wine_run=$1 test_exe=$2
shift 2
devices=$TESSALY_BENCH_DIR/prefix/dosdevices
work=$TESSALY_WORK_DIR
mounts=() letters=()

clean_up() {
  local l m
  for l in "${letters[@]}"; do rm -f "$devices/$l:"; done
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chattr -a "$work/append-only" 2>/dev/null
  "$wine_run" --stop
}
# The bench's prefix is made (a copy of the template) as the bench comes up: the letters are
# given in it afterwards.
"$wine_run" --start || exit 1
trap clean_up EXIT

# Mounts a tmpfs of the size given and maps it to a free drive letter; prints the drive (X:\).
small_disk() {
  local disk=$work/$1.mount size=$2 l
  [ "$(id -u)" -eq 0 ] && [ -d "$devices" ] || return 1
  mkdir -p "$disk" && mount -t tmpfs -o "size=$size,mode=0777" tmpfs "$disk" 2>/dev/null || return 1
  mounts+=("$disk")
  for l in y x w v u t s r; do
    if [ ! -e "$devices/$l:" ] && [ ! -L "$devices/$l:" ]; then
      ln -s "$disk" "$devices/$l:" && letters+=("$l") && drive="${l^^}:\\" && return 0
    fi
  done
  return 1
}

drive=""
if small_disk full-disk 800k; then export TESSALY_FULL_DISK=$drive; fi
if small_disk short-disk 1164k; then export TESSALY_SHORT_DISK=$drive; fi
[ -n "${TESSALY_FULL_DISK:-}" ] && [ -n "${TESSALY_SHORT_DISK:-}" ] ||
  echo "output-test: no tmpfs could be mounted here (not root, or no free drive letter)"

# A fresh folder of the work folder for the suite to find; its "made" is written last.
fresh() { chattr -a "$work/$1" 2>/dev/null; rm -rf "${work:?}/$1" && mkdir -p "$work/$1"; }
fresh unix-link && printf old >"$work/unix-link/target.bmp" && ln -s target.bmp "$work/unix-link/s.bmp" &&
  : >"$work/unix-link/made"
fresh links && ln -s gone.bmp "$work/links/dangling.bmp" && ln -s loop.bmp "$work/links/loop.bmp" &&
  : >"$work/links/made"
declare -A modes_before
if fresh modes && [ "$(id -u)" -eq 0 ]; then
  for m in 644 600 640; do printf old >"$work/modes/m$m.bmp" && chmod "$m" "$work/modes/m$m.bmp"; done
  chown 1234 "$work/modes/m640.bmp"
  for f in "$work"/modes/*.bmp; do modes_before[$f]=$(stat -c '%a %u' "$f"); done
  : >"$work/modes/made"
fi
fresh append-only && printf old >"$work/append-only/out.bmp" && : >"$work/append-only/made" &&
  chattr +a "$work/append-only" 2>/dev/null || rm -f "$work/append-only/made"

"$wine_run" "$test_exe" "$@"
status=$?
fail() { echo "output-test: FAIL: $*"; status=1; }
if ! printf old | cmp -s - "$work/unix-link/target.bmp" && [ ! -L "$work/unix-link/s.bmp" ]; then
  fail "unix-link/s.bmp is no longer a symbolic link after the composite onto it"
fi
for l in dangling loop; do [ -L "$work/links/$l.bmp" ] || fail "links/$l.bmp is no longer a symbolic link"; done
[ ! -e "$work/links/gone.bmp" ] || fail "links/gone.bmp was made through the link that leads nowhere"
for f in "${!modes_before[@]}"; do
  read -r mode owner <<<"${modes_before[$f]}"
  read -r now now_owner < <(stat -c '%a %u' "$f")
  # The bits of group and others the file has now that it had not.
  wider=$(((8#$now & ~8#$mode) & 8#077))
  [ "$wider" -eq 0 ] && [ "$now_owner" = "$owner" ] ||
    fail "modes/${f##*/} was mode $mode owned by $owner, is $now owned by $now_owner after the composite"
done
exit $status
