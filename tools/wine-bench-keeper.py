#!/usr/bin/env python3
"""Keeps one Wine bench up for as long as its owner needs it (tools/wine-run.sh starts it).

    wine-bench-keeper.py BENCH-DIR OWNER-PID -- XVFB-ARGUMENTS...

Runs in a session of its own (setsid), holding BENCH-DIR/keeper.lock for its whole life: the lock
held is the bench up. It starts Xvfb as its own child, which picks a free display itself
(-displayfd), prints the display on standard output once it answers, and then waits for the first
of: a line on BENCH-DIR/control (wine-run.sh --stop), the end of the owner (the script or program
run that brought the bench up, ended by ctest at its time, say), the end of the display. Then it
takes the bench down: the prefix's wine server ends with all its processes (wineserver -k with the
bench's own WINEPREFIX), and the display after it.

Every process it signals it holds by a pidfd, which names that one process and never a later one
given the same id: a Wine program of another bench in its start, ended by a stray signal, leaves its
parent only CreateProcess's error 1359. Xvfb goes with the keeper also when the keeper itself is
killed (its parent-death signal).
"""
import ctypes
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys

PR_SET_PDEATHSIG = 1


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def end_output():
    """Lets go of standard output (the owner's pipe), which Python's own close would keep open."""
    sys.stdout.flush()
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)


def main():
    bench, owner, xvfb_args = sys.argv[1], int(sys.argv[2]), sys.argv[4:]
    lock = open(os.path.join(bench, "keeper.lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit("wine-bench-keeper: the bench in %s is kept up already" % bench)
    # Taken now, while the owner waits for the display: its id cannot name another process yet.
    owner_fd = os.pidfd_open(owner)
    control_path = os.path.join(bench, "control")
    if not os.path.exists(control_path):
        os.mkfifo(control_path)
    # Read and write: the FIFO never reads as ended, whoever opens and closes it to write a line.
    control = os.open(control_path, os.O_RDWR | os.O_NONBLOCK)

    ready_read, ready_write = os.pipe()
    with open(os.path.join(bench, "xvfb.log"), "w") as log:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ready_write)] + xvfb_args,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                pass_fds=[ready_write], preexec_fn=die_with_parent)
    os.close(ready_write)
    xvfb_fd = os.pidfd_open(xvfb.pid)

    readable, _, _ = select.select([ready_read, xvfb_fd], [], [], 30)
    number = os.read(ready_read, 64).decode().strip() if ready_read in readable else ""
    if number:
        display = ":" + number
        with open(os.path.join(bench, "display"), "w") as f:
            f.write(display + "\n")
        print(display, flush=True)
        end_output()  # the owner, waiting for the display, goes on
        select.select([control, owner_fd, xvfb_fd], [], [])
    else:
        print("wine-bench-keeper: Xvfb did not start (see %s/xvfb.log)" % bench, file=sys.stderr)
        end_output()  # the owner reads that there is no display

    # The server first: its programs then go without a display error of their own.
    subprocess.run([os.environ["WINESERVER"], "-k"], stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([os.environ["WINESERVER"], "-w"], stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if xvfb.poll() is None:
        try:
            signal.pidfd_send_signal(xvfb_fd, signal.SIGTERM)
        except ProcessLookupError:
            pass  # it ended in the meantime
    xvfb.wait()
    # A copy of the template is made anew as the bench comes up again: this one goes now.
    if os.environ.get("TESSALY_BENCH_TEMPLATE"):
        shutil.rmtree(os.environ["WINEPREFIX"], ignore_errors=True)
    try:
        os.remove(os.path.join(bench, "display"))
    except FileNotFoundError:
        pass


if __name__ == "__main__":
    main()
