#!/usr/bin/env python3
"""Writes framework/combining_marks.inc: the ranges of the characters that combine with the one
before them (Unicode general categories Mn, Mc and Me), from Python's own Unicode database, as
C++ initialisers {first, last}. Ranges apart only by unassigned code points are merged, which
keeps the table short and changes nothing for a character that exists.
usage: make-combining-marks.py > framework/combining_marks.inc
"""
import unicodedata


def main():
    def category(c):
        return unicodedata.category(chr(c))

    ranges = []
    for c in range(0x110000):
        if category(c) not in ("Mn", "Mc", "Me"):
            continue
        if ranges and all(category(x) == "Cn" for x in range(ranges[-1][1] + 1, c)):
            ranges[-1][1] = c
        else:
            ranges.append([c, c])
    print(f"// Made by tools/make-combining-marks.py from Unicode {unicodedata.unidata_version}: the marks")
    print("// (general categories Mn, Mc, Me) as {first, last}, in order; do not edit by hand.")
    for i in range(0, len(ranges), 4):
        print(" ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in ranges[i:i + 4]))


if __name__ == "__main__":
    main()
