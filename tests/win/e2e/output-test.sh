#!/usr/bin/env bash
# Runs the output suite with full disks at hand where the machine lets this run mount them: tmpfs
# drives (root can mount them; elsewhere the suite says that the cases ran on the fault-injecting
# file layer only), each given a drive letter of the bench's prefix for the run: TESSALY_FULL_DISK,
# 800 KiB, which a composite (1,192,014 bytes) overfills half-way, and TESSALY_SHORT_DISK, 1,164 KiB
# (291 pages), which holds all of one but the end of its last write. Mounts and letters go again
# afterwards. It also makes the symbolic link of the Unix side that the suite saves onto
# (unix-link/s.bmp -> target.bmp), and checks afterwards that it is still a link: Wine shows the
# suite a link as the file it leads to.
# usage: output-test.sh WINE-RUN TEST.exe   (TESSALY_BENCH_DIR and TESSALY_WORK_DIR set)
set -uo pipefail
wine_run=$1 test_exe=$2
shift 2
devices=$TESSALY_BENCH_DIR/prefix/dosdevices
mounts=() letters=()

clean_up() {
  local l m
  for l in "${letters[@]}"; do rm -f "$devices/$l:"; done
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  "$wine_run" --stop
}
# The bench's prefix is made (a copy of the template) as the bench comes up: the letters are
# given in it afterwards.
"$wine_run" --start || exit 1
trap clean_up EXIT

# Mounts a tmpfs of the size given and maps it to a free drive letter; prints the drive (X:\).
small_disk() {
  local disk=$TESSALY_WORK_DIR/$1.mount size=$2 l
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
link_dir=$TESSALY_WORK_DIR/unix-link
rm -rf "$link_dir" && mkdir -p "$link_dir" && printf old >"$link_dir/target.bmp" && ln -s target.bmp "$link_dir/s.bmp"
"$wine_run" "$test_exe" "$@"
status=$?
if ! printf old | cmp -s - "$link_dir/target.bmp" && [ ! -L "$link_dir/s.bmp" ]; then
  echo "output-test: FAIL: unix-link/s.bmp is no longer a symbolic link after the composite onto it"
  status=1
fi
exit $status
