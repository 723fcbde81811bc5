#!/usr/bin/env python3
"""Writes framework/grapheme_breaks.inc: the class of every code point that the rules of
framework/text_characters.cpp read, as C++ initialisers {first, last, CharacterClass::X}, in order,
from the Unicode Character Database of the version pinned here (Debian's unicode-data package).

The rules are those of the extended grapheme clusters of UAX #29 of that version, with the one
tailoring that UAX #29 itself names and CLDR gives: an Indic consonant, a virama and the consonant
after it stay one aksara, in the six scripts that write such conjuncts. The classes:
  - Grapheme_Cluster_Break (auxiliary/GraphemeBreakProperty.txt), Other left out;
  - Extended_Pictographic (emoji/emoji-data.txt), whose code points are all of the class Other;
  - for the tailoring, from IndicSyllabicCategory.txt, Scripts.txt and
    extracted/DerivedCombiningClass.txt: the viramas and consonants of those scripts, and the
    Extend marks of a non-zero combining class, which do not end a conjunct (ZWJ does not either;
    ZWNJ, of class 0, does).
The 11,172 precomposed Hangul syllables are listed by the data as 798 alternating LV and LVT
ranges; they follow the arithmetic of their code points exactly (checked here), so the table holds
one range of them and the code tells the two kinds apart.

usage: make-grapheme-breaks.py [--data DIR] [--check FILE]
  writes the table to standard output, or with --check compares it with FILE (exit 1: they differ).
"""
import argparse
import os
import re
import sys

UNICODE_VERSION = "15.0.0"
CONJUNCT_SCRIPTS = {"Devanagari", "Bengali", "Gujarati", "Oriya", "Telugu", "Malayalam"}
HANGUL_FIRST, HANGUL_LAST = 0xAC00, 0xD7A3


def read_property(path, version_line):
    """The (first, last, value) lines of a UCD property file, after checking that its header has
    version_line, which names the version."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if version_line not in text.split("\n\n", 1)[0].splitlines():
        sys.exit(f"{path} is not of Unicode {UNICODE_VERSION}: its header lacks '{version_line}'")
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        code_points, value = (field.strip() for field in line.split(";")[:2])
        first, _, last = code_points.partition("..")
        yield int(first, 16), int(last or first, 16), value


def ucd_file(data, name):
    """The path of a UCD file and the first line of its header, which names its version."""
    return os.path.join(data, name), f"# {os.path.basename(name)[:-4]}-{UNICODE_VERSION}.txt"


def code_points_of(lines, wanted):
    return {c for first, last, value in lines if value in wanted for c in range(first, last + 1)}


def character_classes(data):
    classes = {}  # code point -> class, Other left out
    for first, last, value in read_property(*ucd_file(data, "auxiliary/GraphemeBreakProperty.txt")):
        for c in range(first, last + 1):
            classes[c] = value

    # One range of Hangul syllables, of the arithmetic the code applies.
    for c in range(HANGUL_FIRST, HANGUL_LAST + 1):
        expected = "LV" if (c - HANGUL_FIRST) % 28 == 0 else "LVT"
        if classes.get(c) != expected:
            sys.exit(f"U+{c:04X} is {classes.get(c)}, not {expected}")
        classes[c] = "HangulSyllable"

    pictographic = code_points_of(read_property(
        os.path.join(data, "emoji", "emoji-data.txt"),
        f"# Used with Emoji Version {UNICODE_VERSION.rsplit('.', 1)[0]} and subsequent minor revisions (if any)"),
                                  {"Extended_Pictographic"})
    scripts = code_points_of(read_property(*ucd_file(data, "Scripts.txt")), CONJUNCT_SCRIPTS)
    syllabic = list(read_property(*ucd_file(data, "IndicSyllabicCategory.txt")))
    viramas = code_points_of(syllabic, {"Virama"}) & scripts
    consonants = code_points_of(syllabic, {"Consonant"}) & scripts
    combining = code_points_of(read_property(*ucd_file(data, "extracted/DerivedCombiningClass.txt")),
                               {str(n) for n in range(1, 256)})

    for name, points, of in (("Pictographic", pictographic, None), ("Consonant", consonants, None),
                             ("Virama", viramas, "Extend")):
        for c in sorted(points):
            if classes.get(c) != of:
                sys.exit(f"U+{c:04X}, {name}, is of the class {classes.get(c)}, not {of or 'Other'}")
            classes[c] = name
    for c, value in classes.items():
        if value == "Extend" and c in combining:
            classes[c] = "ExtendInConjunct"
    return classes


def ranges(classes):
    merged = []
    for c in sorted(classes):
        if merged and merged[-1][1] == c - 1 and merged[-1][2] == classes[c]:
            merged[-1][1] = c
        else:
            merged.append([c, c, classes[c]])
    return merged


def table(data):
    lines = [f"// Made by tools/make-grapheme-breaks.py from Unicode {UNICODE_VERSION}: the class of each code",
             "// point, as {first, last, class}, in order; a code point in none is of the class Other.",
             "// Do not edit by hand."]
    lines += [f"{{0x{first:04X}, 0x{last:04X}, CharacterClass::{value.replace('_', '')}}},"
              for first, last, value in ranges(character_classes(data))]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default="/usr/share/unicode", help="the Unicode Character Database")
    parser.add_argument("--check", metavar="FILE", help="compare with FILE instead of writing")
    args = parser.parse_args()
    made = table(args.data)
    if not args.check:
        sys.stdout.write(made)
        return
    with open(args.check, encoding="utf-8") as f:
        if f.read() != made:
            sys.exit(f"{args.check} is not the table that Unicode {UNICODE_VERSION}'s data gives: "
                     f"run tools/make-grapheme-breaks.py > {args.check}")


if __name__ == "__main__":
    main()
