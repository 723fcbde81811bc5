#!/usr/bin/env python3
"""Claims that were once in the help's pages or the readme for users and are untrue of the
program: none of them may come back, in the words they were written in or in the words a writer
would reach for again.
usage: check-claims.py README PAGE...
"""
import re
import sys
from pathlib import Path

# (what the text must not say, as a pattern over the text with its tags and line breaks taken
# out; why it is untrue)
UNTRUE = [
    (r"マスクのファイルそのものを選んだ", "a mask chosen as the output is refused by name before anything is opened:"
     " the program-file message, never the sharing violation"),
    (r"保存先に選んだファイルは変わりません", "an output written in place may be damaged by a failure of its own"
     " device, and a temporary file may be left: the report tells which"),
    (r"書きかけのファイル(も|は)残りません", "a temporary file that could not be deleted stays, and the report names it"),
    (r"画像を書き終えた後に失敗したときは", "the kept line follows whenever a file of that name existed and is as it"
     " was, not only after the picture was written"),
    (r"合成の途中の画像", "after a refused rename the temporary file is the whole composite"),
    (r"日本語の文字コード（シフト ?JIS）にない", "names are converted in the system's ANSI code page, which is"
     " Shift JIS only on a Japanese Windows"),
    (r"VirtualStore|別の場所に書き込まれ", "the program asks to run as the invoker: Windows no longer redirects a"
     " save into a protected folder, it refuses it"),
    (r"zip (ファイル)?(は|を)、?展開する前に(同じようにして)?ブロックを解除"
     r"|ダウンロードした zip ファイルを右クリックし、「プロパティ」", "unblocking the whole zip takes the download"
     " mark off tessaly.exe too, and Windows' warnings before its first start never appear"),
    (r"途中で壊れたり書き換えられたりしていません", "a checksum from the same page proves only that the download"
     " arrived as it was published"),
]


def plain(path):
    text = Path(path).read_text(encoding="utf-8")
    text = re.sub(r"<[^>]*>", "", text)
    return re.sub(r"\s*\n\s*", "", text)  # the readme's lines joined as a reader reads them


def main():
    failures = 0
    for path in sys.argv[1:]:
        text = plain(path)
        for pattern, why in UNTRUE:
            for match in re.finditer(pattern, text):
                failures += 1
                print(f"FAIL: {Path(path).name} says 「{match.group(0)}」, which is untrue: {why}")
    if failures:
        return 1
    print(f"none of {len(UNTRUE)} claims known to be untrue is in {len(sys.argv) - 1} texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
