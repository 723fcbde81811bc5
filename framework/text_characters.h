#pragma once
// Characters as a reader sees them in a UTF-16 text: a base character with what combines with it
// or is joined to it. A line break or a cut between two code points of one such character would
// show a stray accent, half a flag or a broken emoji, so the layout of a name breaks and cuts only
// where one ends.
#include <cstddef>
#include <string>

// The UTF-16 units of the character as a reader sees it that starts at text[at] (at < size, and
// at the start of a character): an extended grapheme cluster of UAX #29, of the Unicode version
// whose data tools/make-grapheme-breaks.py reads, with an Indic conjunct kept whole:
//  - a code point (two units for a surrogate pair; a lone surrogate is one unit of its own),
//    CR LF as one;
//  - with what extends it: combining marks, spacing marks (Thai SARA AM), variation selectors,
//    emoji modifiers (skin tones), tags, the joiner and the non-joiner (U+200D, U+200C), the
//    half-width voiced sound marks of katakana;
//  - a prepended mark (U+0600) with the character after it;
//  - an emoji joined by U+200D to the next one, as in a family; a regional-indicator pair (a flag);
//  - a Hangul syllable of jamo (leading consonants, vowels, trailing consonants);
//  - a conjunct of the Indic scripts that write them (Devanagari, Bengali, Gujarati, Oriya,
//    Telugu, Malayalam): a consonant, its virama and the consonant after it, the tailoring that
//    UAX #29 names for them (Unicode 15.1 made it the default).
std::size_t AfxCharacterUnits(const std::wstring& text, std::size_t at);

// The code point that starts at text[at]; *units, where given, is set to its UTF-16 units (1 or 2).
char32_t AfxCodePointAt(const std::wstring& text, std::size_t at, std::size_t* units = nullptr);
