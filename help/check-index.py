#!/usr/bin/env python3
"""Reads the index of the compiled help file back, as a help viewer finds it, and checks that it
finds every message of the program.

The index as read back, compared entry by entry with the index source (index.txt, UTF-8, each
entry with its reading in kana: index_source.py), in Japanese:
 - index.hhk inside the file, decoded from code page 932, holds the same entries in the order of
   a Japanese index (記号・数字, 英字, then かな by their readings: index_source.entry_key): each a keyword and the topics it leads to (a title and a
   page#anchor, the title only where the keyword leads to more than one topic);
 - a binary index ($WWKeywordLinks/BTree), where the file has one, holds the same keywords: a viewer
   that finds it shows it in place of index.hhk.

Every message of the program, read from the texts files it is built from (app/texts.txt: message and
naming lines, with their captions; framework/texts.txt: report and notice lines; the word for an
unnamed file), is found in the index as a user looks it up:
 - by its opening words: some keyword that the message's text begins with (after the file's name
   and the particle that follows it, as in 「（名前） が見つかりません。」) leads to the message;
 - by each number it writes in full-width form (２４ビット, ６３０×６３０): a keyword holding the
   full-width form and one holding the half-width form (24, 630 × 630) lead to the message;
 - by the title of its box: a keyword that is the title leads to every message with that title:
   a message of the main dialog's by its caption, the framework's reports by the program's name;
 - and no keyword that leads to a message speaks of characters where the message speaks of bytes
   (「259 文字」 for a message of 「２５９バイト」).
A keyword leads to a message when one of its topics is a page#anchor (a page alone is not enough)
whose section (from the anchor to the next element with an id) quotes the message in its message table, as check-help.sh finds it
(the file's name written as （ファイル名）, the mark of a character the code page lacks as ?), or for the unnamed-file word, quotes the word in 「」
(a keyword that begins with the word leads there).
usage: check-index.py EXTRACTED_DIR INDEX_SOURCE APP_TEXTS FRAMEWORK_TEXTS
"""
import re
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import index_source  # noqa: E402

OBJECT = re.compile(r"<OBJECT\b.*?</OBJECT>", re.IGNORECASE | re.DOTALL)
PARAM = re.compile(r'<param name="(Name|Local)" value="([^"]*)">', re.IGNORECASE)
ID = re.compile(r'\bid="([^"]*)"')
PARTICLES = ("には", "への", "は", "が", "の", "へ", "に")  # longest first
FULL_WIDTH = re.compile("[０-９][０-９×]+")  # numbers of two digits and more: ２４ビット, ６３０×６３０
# The title of the framework's report of a file error: the program's name (tessaly.exe's).
REPORT_TITLE = "tessaly"
DIGITS = str.maketrans("０１２３４５６７８９", "0123456789")
COUNTED = re.compile(r"([0-9０-９]+)\s*(文字|バイト)")


def hhk_entries(text):
    """The entries of an index: (keyword, ((title, local), ...)), in order. An entry's first Name is
    its keyword; a Name after it titles the Local that follows."""
    entries = []
    for block in OBJECT.findall(text):
        params = PARAM.findall(block)
        if not params or params[0][0].lower() != "name":
            continue
        keyword, topics, title = params[0][1], [], ""
        for kind, value in params[1:]:
            if kind.lower() == "name":
                title = value
            else:
                topics.append((title, value))
                title = ""
        entries.append((keyword, tuple(topics)))
    return entries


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


def texts(path, kinds):
    """(kind, text, caption) of each line of the given kinds of a texts file (kind, name, text[,
    caption], separated by tabs)."""
    found = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        fields = line.split("\t")
        if line.startswith("#") or len(fields) < 3 or fields[0] not in kinds:
            continue
        found.append((fields[0], fields[2], fields[3] if len(fields) > 3 else ""))
    return found


def opening_words(text):
    """Where a user starts to look a message up: its text after the file's name and the particle
    that follows it."""
    if not text.startswith("%1"):
        return text
    rest = text[2:].lstrip()
    for particle in PARTICLES:
        if rest.startswith(particle):
            return rest[len(particle):].lstrip()
    return rest


def half_width(run):
    """The half-width form of a full-width number as the pages write it: ６３０×６３０ is 630 × 630."""
    digits = "".join(chr(ord(c) - 0xFF10 + 0x30) if "０" <= c <= "９" else c for c in run)
    return digits.replace("×", " × ")


class Pages:
    """The pages of the extracted help file, decoded from code page 932, and their sections."""

    def __init__(self, extracted):
        self.extracted = extracted
        self.decoded = {}

    def section(self, local):
        page, _, anchor = local.partition("#")
        if page not in self.decoded:
            try:
                self.decoded[page] = (self.extracted / page).read_bytes().decode("cp932")
            except (OSError, UnicodeDecodeError):
                self.decoded[page] = ""
        text = self.decoded[page]
        if not anchor:
            return text
        start = text.find(f'id="{anchor}"')
        if start < 0:
            return ""
        following = ID.search(text, start + len(anchor) + 5)
        return text[start:following.start() if following else len(text)]


def counted(text):
    """{number: units} of the counts a text gives, in half-width digits: {"259": "バイト"}."""
    return {n.translate(DIGITS): unit for n, unit in COUNTED.findall(text)}


def shown_in_pages(text):
    return text.replace("%1", "（ファイル名）").replace("%2", "?")


def main():
    extracted, source, app_texts, framework_texts = (Path(a) for a in sys.argv[1:5])
    failures = []
    try:
        entries = index_source.read(source)
    except ValueError as e:
        entries = []
        failures.append(str(e))
    for keyword, reading, _ in entries:
        if not index_source.is_kana(reading):
            failures.append(f"the reading {reading!r} of {keyword!r} is not in kana")
    want = [(k, topics) for k, _, topics in index_source.in_order(entries)]
    if not want:
        failures.append(f"{source} has no keywords")

    inside = extracted / "index.hhk"
    got = []
    if not inside.is_file():
        failures.append("index.hhk is not in the help file")
    else:
        try:
            got = hhk_entries(inside.read_bytes().decode("cp932"))
        except UnicodeDecodeError as e:
            failures.append(f"index.hhk in the help file is not code page 932: {e}")
        for w, g in zip(want, got):
            if w != g:
                failures.append(f"index.hhk in the help file reads {g!r} where the source, in the order of"
                                f" its readings, says {w!r}")
                break  # one entry out of place puts every one after it out too
        if len(want) != len(got):
            failures.append(f"index.hhk in the help file has {len(got)} entries, the source {len(want)}")

    btree = extracted / "$WWKeywordLinks" / "BTree"
    if btree.is_file():
        try:
            keywords = btree_keywords(btree.read_bytes())
        except (ValueError, struct.error, UnicodeDecodeError) as e:
            keywords = []
            failures.append(f"the binary index cannot be read: {e}")
        for k in sorted({w[0] for w in want} - set(keywords)):
            failures.append(f"the binary index lacks the keyword {k!r}")
        for k in sorted(set(keywords) - {w[0] for w in want}):
            failures.append(f"the binary index holds the keyword {k!r}, which the source does not")

    # The messages, looked up in the index as it reads back from the help file.
    pages = Pages(extracted)

    def leads_to(keyword, quote):  # to the section of the message, not only to its page
        return any(quote in pages.section(local) for k, topics in got if k == keyword
                   for _, local in topics if "#" in local)

    def keywords_leading_to(quote, condition):
        return [k for k, _ in got if condition(k) and leads_to(k, quote)]

    messages = texts(app_texts, ("message", "naming")) + [
        (kind, text, REPORT_TITLE) for kind, text, _ in texts(framework_texts, ("report", "notice"))]
    if not messages:
        failures.append("no messages in the texts files")
    by_caption = {}
    for kind, text, caption in messages:
        shown = shown_in_pages(text)
        quote = '<td class="text">' + shown + "</td>"
        opening = opening_words(text)
        if not keywords_leading_to(quote, lambda k: k and opening.startswith(k)):
            failures.append(f"no keyword that 「{opening}」 begins with leads to the message 「{shown}」")
        for run in FULL_WIDTH.findall(text):
            for form in (run, half_width(run)):
                if not keywords_leading_to(quote, lambda k: form in k):
                    failures.append(f"no keyword holding 「{form}」 leads to the message 「{shown}」")
        if caption:
            by_caption.setdefault(caption, []).append((quote, shown))
        for number, unit in counted(text).items():
            for keyword in keywords_leading_to(quote, lambda k: counted(k).get(number, unit) != unit):
                failures.append(f"the keyword 「{keyword}」 speaks of {counted(keyword)[number]} where the message"
                                f" 「{shown}」 speaks of {unit}")
    for caption, quoted in by_caption.items():
        for quote, shown in quoted:
            if not leads_to(caption, quote):
                failures.append(f"the title 「{caption}」 as a keyword does not lead to the message 「{shown}」")
    for _, word, _ in texts(framework_texts, ("word",)):
        if not keywords_leading_to(f"「{word}」", lambda k: k.startswith(word)):
            failures.append(f"no keyword that begins with 「{word}」 leads to where the pages explain it")

    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"index: {len(want)} keywords read back in Japanese"
          + (", binary index included" if btree.is_file() else "")
          + f" in the order of a Japanese index; {len(messages)} messages found by their opening words and titles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
