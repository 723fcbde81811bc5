#!/usr/bin/env python3
"""Reads the index of the compiled help file back, as a help viewer finds it, and compares every
keyword with the entries of the index source (UTF-8), in Japanese:
 - index.hhk inside the file, decoded from code page 932, names the same keywords in the same order;
 - a binary index ($WWKeywordLinks/BTree), where the file has one, holds the same keywords: a viewer
   that finds it shows it in place of index.hhk.
usage: check-index.py EXTRACTED_DIR INDEX_SOURCE
"""
import re
import struct
import sys
from pathlib import Path

NAME = re.compile(r'<param name="Name" value="([^"]*)">', re.IGNORECASE)


def hhk_keywords(text):
    return NAME.findall(text)


def btree_keywords(data):
    """The keywords of a binary index: a 76-byte header, then blocks; the listing blocks come first,
    each a 12-byte header (free bytes, entry count, previous and next block) and its entries."""
    if data[:2] != b"\x3b\x29":
        raise ValueError("no B-tree signature")
    block_size = struct.unpack_from("<H", data, 4)[0]
    last_listing = struct.unpack_from("<I", data, 0x1A)[0]
    keywords = []
    for block in range(last_listing + 1):
        at = 76 + block * block_size
        entries = struct.unpack_from("<H", data, at + 2)[0]
        at += 12
        for _ in range(entries):
            end = at
            while data[end:end + 2] != b"\0\0":
                end += 2
            keyword = data[at:end].decode("utf-16-le")
            at = end + 2
            see_also, depth = struct.unpack_from("<HH", data, at)
            pairs = struct.unpack_from("<I", data, at + 12)[0]
            at += 16
            if see_also:
                while data[at:at + 2] != b"\0\0":
                    at += 2
                at += 2
            else:
                at += 4 * pairs
            at += 8  # a constant 1, then the entry's number
            if depth == 0:
                keywords.append(keyword)
    return keywords


def main():
    extracted, source = Path(sys.argv[1]), Path(sys.argv[2])
    want = hhk_keywords(source.read_text(encoding="utf-8"))
    failures = []
    if not want:
        failures.append(f"{source} has no keywords")

    inside = extracted / "index.hhk"
    if not inside.is_file():
        failures.append("index.hhk is not in the help file")
    else:
        try:
            got = hhk_keywords(inside.read_bytes().decode("cp932"))
        except UnicodeDecodeError as e:
            got = []
            failures.append(f"index.hhk in the help file is not code page 932: {e}")
        for w, g in zip(want, got):
            if w != g:
                failures.append(f"index.hhk in the help file reads {g!r} where the source says {w!r}")
        if len(want) != len(got):
            failures.append(f"index.hhk in the help file has {len(got)} keywords, the source {len(want)}")

    btree = extracted / "$WWKeywordLinks" / "BTree"
    if btree.is_file():
        try:
            got = btree_keywords(btree.read_bytes())
        except (ValueError, struct.error, UnicodeDecodeError) as e:
            got = []
            failures.append(f"the binary index cannot be read: {e}")
        missing = sorted(set(want) - set(got))
        extra = sorted(set(got) - set(want))
        for k in missing:
            failures.append(f"the binary index lacks the keyword {k!r}")
        for k in extra:
            failures.append(f"the binary index holds the keyword {k!r}, which the source does not")

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"index: {len(want)} keywords read back in Japanese" + (", binary index included" if btree.is_file() else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
