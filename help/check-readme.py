#!/usr/bin/env python3
"""The readme for users (tools/dist-readme.txt), as it reads in Notepad once make dist has filled
in the version: every line within the width the readme is written to (a full-width character
counts two columns), and every quoted text on one line, so that a user who searches for a
dialog's or a button's name, or for a message (「Web ページへのナビゲーションは取り消されました」),
finds it whole.
usage: check-readme.py README VERSION
"""
import sys
import unicodedata

WIDTH = 96  # columns
PAIRS = (("「", "」"), ("『", "』"), ('"', '"'))


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def main():
    readme, version = sys.argv[1:3]
    text = open(readme, encoding="utf-8").read()
    text = text.replace("@VERSION_SHORT@", ".".join(version.split(".")[:2])).replace("@VERSION@", version)
    text = text.replace("@DATE@", "2026-01-01")
    failures = []
    for number, line in enumerate(text.splitlines(), 1):
        if columns(line) > WIDTH:
            failures.append(f"line {number} is {columns(line)} columns wide, more than {WIDTH}: {line}")
        for opening, closing in PAIRS:
            if opening == closing:
                unclosed = line.count(opening) % 2 == 1
            else:
                depth, unclosed = 0, False
                for c in line:
                    depth += (c == opening) - (c == closing)
                    unclosed = unclosed or depth < 0
                unclosed = unclosed or depth != 0
            if unclosed:
                failures.append(f"line {number} breaks a text quoted in {opening}{closing} across lines: {line}")
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"the readme's lines are within {WIDTH} columns, and no quoted text breaks across lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
