"""The help file's index source (index.txt) and the order of a Japanese index.

index.txt, UTF-8, one entry a line, its fields separated by tabs:
    keyword  reading  page#anchor      an entry that leads to one place
    keyword  reading                   an entry that leads to several places, each on a line of
        title  page#anchor             its own below it that starts with a tab: the title the
                                       viewer shows for that place, and the place
The reading is the keyword as it is read aloud, in hiragana or katakana (ー for a long vowel).
The index is in the order of Japanese indexes, whatever order the lines are in (entry_key):
記号・数字 first, then 英字, then かな and kanji in the order of their readings (五十音順).
Empty lines and lines that start with # and hold no tab are left out (a keyword may start
with #).
"""
import re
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
    """The order of readings in kana, 五十音順 as JIS X 4061 sets it: first by the kana without their
    voicing marks, a small kana as its full size and ー as the vowel before it; then voiceless
    before voiced before half-voiced, small before full size; then hiragana before katakana."""
    plain = hiragana(reading)
    base = []
    for c in plain:
        if c == "ー":
            c = VOWELS.get(base[-1], "ー") if base else "ー"
        base.append(unicodedata.normalize("NFD", c)[0].translate(SMALL))
    marks = [{"\u3099": 1, "\u309a": 2}.get(unicodedata.normalize("NFD", c)[-1], 0) for c in plain]
    sizes = [0 if c.translate(SMALL) != c else 1 for c in plain]
    return ("".join(base), marks, sizes, reading)


SYMBOLS, NUMBERS, LATIN, KANA = range(4)
LATIN_PART = re.compile(r"[\x21-\x7e]+(?: [\x21-\x7e]+)*")  # a keyword's opening words in ASCII


def keyword_class(keyword):
    """Where a keyword is filed: 記号 and 数字 first, then 英字, then かな (kanji by their reading)."""
    first = unicodedata.normalize("NFKC", keyword)[:1]
    if first.isdigit():
        return NUMBERS
    if "a" <= first.lower() <= "z":
        return LATIN
    if first.isascii():
        return SYMBOLS
    return KANA


def natural(text):
    """Latin text with its case aside and its numbers by value: m9 before m130."""
    return [(0, int(run), "") if run.isdigit() else (1, 0, run)
            for run in re.findall(r"[0-9]+|[^0-9]+", text.casefold())]


def entry_key(keyword, reading):
    """The place of an entry in the index, as Japanese indexes file them (Windows' help indexes
    among them): 記号, then numbers by value, then Latin words by their letters with the case aside,
    each with what follows it by its reading; then the kana and kanji by their reading."""
    cls = keyword_class(keyword)
    if cls == KANA:
        return (cls, [], collation_key(reading), keyword)
    opening = LATIN_PART.match(unicodedata.normalize("NFKC", keyword))
    return (cls, natural(opening.group(0).replace(" ", "")) if opening else [], collation_key(reading), keyword)


def read(path):
    """The entries of index.txt as (keyword, reading, ((title, local), ...)), in the file's order;
    raises ValueError, naming the line, for a line that is not an entry."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or (line.startswith("#") and "\t" not in line):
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
    return sorted(entries, key=lambda e: entry_key(e[0], e[1]))
