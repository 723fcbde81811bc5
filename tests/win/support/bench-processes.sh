# Sourced by the bench's own tests: the processes of a bench (tools/wine-run.sh), found by what
# they hold, and ended and waited for by pidfd, which names one process and never a later one
# given its id.

# The keeper of the bench in the folder $1: the process that holds its lock open.
bench_keeper() {
  find /proc/[0-9]*/fd -maxdepth 1 -lname "$1/keeper.lock" 2>/dev/null | head -n 1 | cut -d/ -f3
}

# The bench's display server: the keeper's child Xvfb.
bench_xvfb() {
  pgrep -P "$(bench_keeper "$1")" -x Xvfb
}

# The start time of the process PID (clock ticks after boot), which tells it from a later process
# given the same id; nothing where no process has that id.
start_time_of() {
  sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20
}

# end_and_wait SIGNAL PID WAITED-PID SECONDS: sends SIGNAL to PID, then waits for WAITED-PID to
# end; fails where it has not within SECONDS. Both are taken by pidfd before the signal.
end_and_wait() {
  python3 - "$@" <<'PY'
import os, select, signal, sys
sig, target, waited, seconds = getattr(signal, "SIG" + sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
target_fd, waited_fd = os.pidfd_open(target), os.pidfd_open(waited)
signal.pidfd_send_signal(target_fd, sig)
sys.exit(0 if select.select([waited_fd], [], [], seconds)[0] else 1)
PY
}
