"""The help file's index source (index.txt) and the order of a Japanese index.

index.txt, UTF-8, one entry a line, its fields separated by tabs:
    keyword  reading  page#anchor      an entry that leads to one place
    keyword  reading                   an entry that leads to several places, each on a line of
        title  page#anchor             its own below it that starts with a tab: the title the
                                       viewer shows for that place, and the place
The reading is the keyword as it is read aloud, in hiragana or katakana (ー for a long vowel):
the index is in the order of the readings (五十音順), whatever order the lines are in. Lines that
start with # and empty lines are left out.
"""
import unicodedata

SMALL = str.maketrans("ぁぃぅぇぉっゃゅょゎゕゖ", "あいうえおつやゆよわかけ")
VOWELS = {}
for row in ("あかさたなはまやらわがざだばぱ", "いきしちにひみりぎじぢびぴ", "うくすつぬふむゆるぐずづぶぷゔ",
            "えけせてねへめれげぜでべぺ", "おこそとのほもよろをごぞどぼぽ"):
    for kana in row:
        VOWELS[kana] = row[0]
VOWELS["ん"] = "ん"


def is_kana(text):
    return bool(text) and all("\u3041" <= c <= "\u3096" or "\u30a1" <= c <= "\u30fa" or c == "ー" for c in text)


def hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c for c in text)


def collation_key(reading):
    """五十音順: first by the kana without their voicing marks, a small kana as its full size and
    ー as the vowel before it; then voiceless before voiced before half-voiced, small before full
    size; then hiragana before katakana."""
    plain = hiragana(reading)
    base = []
    for c in plain:
        if c == "ー":
            c = VOWELS.get(unicodedata.normalize("NFD", base[-1])[0], "ー") if base else "ー"
        base.append(unicodedata.normalize("NFD", c)[0].translate(SMALL))
    marks = [{"\u3099": 1, "\u309a": 2}.get(unicodedata.normalize("NFD", c)[-1], 0) for c in plain]
    sizes = [0 if c.translate(SMALL) != c else 1 for c in plain]
    return ("".join(base), marks, sizes, reading)


def read(path):
    """The entries of index.txt as (keyword, reading, ((title, local), ...)), in the file's order;
    raises ValueError, naming the line, for a line that is not an entry."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if line.startswith("\t"):
                if len(fields) != 3 or not entries or entries[-1][3] or not fields[1] or not fields[2]:
                    raise ValueError(f"{path}:{number}: not a place (tab, title, place) of an entry of several")
                entries[-1][2].append((fields[1], fields[2]))
            elif len(fields) == 3 and all(fields):
                entries.append([fields[0], fields[1], [("", fields[2])], True])
            elif len(fields) == 2 and all(fields):
                entries.append([fields[0], fields[1], [], False])
            else:
                raise ValueError(f"{path}:{number}: not an entry (keyword, reading[, place])")
    for keyword, reading, topics, _ in entries:
        if len(topics) == 0 or (len(topics) == 1 and topics[0][0]):
            raise ValueError(f"{path}: the entry {keyword!r} leads to no place, or to one with a title")
    return [(k, r, tuple(t)) for k, r, t, _ in entries]


def in_order(entries):
    return sorted(entries, key=lambda e: collation_key(e[1]) + (e[0],))
