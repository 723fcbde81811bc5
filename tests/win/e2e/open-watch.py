#!/usr/bin/env python3
"""Tells a test under Wine when a file is opened, whoever opens it.

    open-watch.py DIR

Wine's server opens the Unix file for every open that a Windows program asks for, and only then
checks the sharing: an open refused for a sharing violation is an open of the Unix file too, which
inotify reports (IN_OPEN). A test asks by writing DIR/NAME.request, holding the file's Unix path;
the watcher answers DIR/NAME.armed once it watches, and DIR/NAME.opened at the next open of that
file. It runs until it is ended (by the suite's wrapper, which started it).
"""
import ctypes
import os
import struct
import sys

IN_OPEN, IN_CLOSE_WRITE, IN_MOVED_TO = 0x20, 0x08, 0x80
EVENT = struct.Struct("iIII")  # wd, mask, cookie, len; then len bytes of name

libc = ctypes.CDLL(None, use_errno=True)


def add_watch(fd, path, mask):
    wd = libc.inotify_add_watch(fd, os.fsencode(path), mask)
    if wd < 0:
        raise OSError(ctypes.get_errno(), "inotify_add_watch", path)
    return wd


def answer(folder, name):
    # Written beside and renamed, so that the test never reads half an answer.
    temporary = os.path.join(folder, "." + name)
    with open(temporary, "w"):
        pass
    os.rename(temporary, os.path.join(folder, name))


def main():
    folder = sys.argv[1]
    fd = libc.inotify_init()
    if fd < 0:
        raise OSError(ctypes.get_errno(), "inotify_init")
    requests_wd = add_watch(fd, folder, IN_CLOSE_WRITE | IN_MOVED_TO)
    waiting = {}  # wd -> {file name: request name}

    def take(request):
        stem = request[: -len(".request")]
        with open(os.path.join(folder, request), encoding="utf-8") as f:
            path = f.read().strip()
        wd = add_watch(fd, os.path.dirname(path), IN_OPEN)
        waiting.setdefault(wd, {})[os.path.basename(path)] = stem
        answer(folder, stem + ".armed")

    # Requests written before the watch began.
    for request in sorted(os.listdir(folder)):
        if request.endswith(".request"):
            take(request)
    while True:
        data = os.read(fd, 65536)
        at = 0
        while at < len(data):
            wd, mask, _, length = EVENT.unpack_from(data, at)
            name = data[at + EVENT.size : at + EVENT.size + length].rstrip(b"\0").decode("utf-8", "surrogateescape")
            at += EVENT.size + length
            if wd == requests_wd:
                if name.endswith(".request"):
                    take(name)
            elif mask & IN_OPEN and name in waiting.get(wd, {}):
                answer(folder, waiting[wd].pop(name) + ".opened")


if __name__ == "__main__":
    main()
