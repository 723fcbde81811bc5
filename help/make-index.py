#!/usr/bin/env python3
"""Writes the help file's index (index.hhk, UTF-8; the build turns it into code page 932 with the
pages) from its source, index.txt (index_source.py says how it is written), in the order of a
Japanese index (index_source.entry_key).
usage: make-index.py INDEX_TXT INDEX_HHK
"""
import html
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import index_source  # noqa: E402


def main():
    source, target = sys.argv[1:3]
    try:
        entries = index_source.read(source)
    except ValueError as e:
        sys.exit(f"make-index: {e}")
    bad = [f"{k!r} (read {r!r})" for k, r, _ in entries if not index_source.is_kana(r)]
    if bad:
        sys.exit("make-index: readings not in kana: " + ", ".join(bad))
    lines = ['<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">', "<HTML>", "<HEAD>",
             '<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">', "</HEAD>", "<BODY>",
             "<UL>"]
    for keyword, _, topics in index_source.in_order(entries):
        lines.append('  <LI> <OBJECT type="text/sitemap">')
        lines.append(f'      <param name="Name" value="{html.escape(keyword)}">')
        for title, local in topics:
            if title:
                lines.append(f'      <param name="Name" value="{html.escape(title)}">')
            lines.append(f'      <param name="Local" value="{html.escape(local)}">')
        lines.append("    </OBJECT>")
    lines += ["</UL>", "</BODY>", "</HTML>", ""]
    Path(target).write_text("\n".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
