#!/usr/bin/env python3
"""The order of the help file's index, as Japanese indexes (Windows' own help indexes among them)
file their entries: 記号 and 数字 first, numbers by their value; then 英字 with the case aside; then
かな and kanji by their readings in 五十音順 (JIS X 4061: a voiced kana after the voiceless one,
a small kana before the full-size one, ー as the vowel before it, hiragana before katakana).
The table is the order itself, written by hand: index_source.in_order must give it back from the
entries in any order.
usage: check-index-order.py
"""
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import index_source  # noqa: E402

ORDER = [  # (keyword, reading), in the order the index shows them
    # 記号
    (".tmp", "どっとてぃーえむぴー"),
    ("~tessaly", "ちるだてさりー"),
    # 数字, by value, the full-width form with the half-width one
    ("7-Zip", "せぶんじっぷ"),
    ("24 ビット", "にじゅうよんびっと"),
    ("２４ビット", "にじゅうよんびっと"),
    ("24 ビット ビットマップ", "にじゅうよんびっとびっとまっぷ"),
    ("256 色", "にひゃくごじゅうろくしょく"),
    ("259 バイト", "にひゃくごじゅうきゅうばいと"),
    ("６３０×６３０", "ろっぴゃくさんじゅうかけるろっぴゃくさんじゅう"),
    ("630 × 630 ピクセル", "ろっぴゃくさんじゅうかけるろっぴゃくさんじゅうぴくせる"),
    # 英字, the case aside, numbers in a word by value; what follows a word by its reading
    ("Alt+F4", "おるとえふよん"),
    ("Alt+M", "おるとえむ"),
    ("BMP の作りかた", "びーえむぴーのつくりかた"),
    ("BMP ファイル", "びーえむぴーふぁいる"),
    ("CON", "こん"),
    ("CONIN$", "こんいん"),
    ("m9.dat", "えむきゅうだっと"),
    ("m130.dat", "えむひゃくさんじゅうだっと"),
    ("MIT ライセンス", "えむあいてぃーらいせんす"),
    ("tessaly", "てさりー"),
    ("USB メモリ", "ゆーえすびーめもり"),
    # かな and kanji, by their readings
    ("空き領域", "あきりょういき"),
    ("アクセス中", "あくせすちゅう"),
    ("キャク", "キャク"),  # small before full size, before hiragana before katakana
    ("きやく", "きやく"),
    ("きゃぐ", "きゃぐ"),  # voiceless before voiced, before small before full size
    ("キャンセル", "きゃんせる"),
    ("バージョン情報", "ばーじょんじょうほう"),
    ("ハードウェアの入出力エラー", "はーどうぇあのにゅうしゅつりょくえらー"),
    ("背景画像", "はいけいがぞう"),
    ("はす", "はす"),
    ("ハス", "ハス"),
    ("バス", "ばす"),
    ("パス", "ぱす"),
]


def main():
    failures = 0
    for seed in range(5):
        shuffled = [(k, r, ()) for k, r in ORDER]
        random.Random(seed).shuffle(shuffled)
        got = [(k, r) for k, r, _ in index_source.in_order(shuffled)]
        if got != ORDER:
            failures += 1
            first = next(i for i, (g, w) in enumerate(zip(got, ORDER)) if g != w)
            print(f"FAIL: entry {first} of the index is {got[first][0]!r}, where {ORDER[first][0]!r} belongs"
                  f" (shuffled with seed {seed})")
    if failures:
        return 1
    print(f"{len(ORDER)} keywords of every class come back in the order of a Japanese index")
    return 0


if __name__ == "__main__":
    sys.exit(main())
