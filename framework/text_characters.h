#pragma once
// Characters as a reader sees them in a UTF-16 text: a base character with what combines with it
// or is joined to it. A line break or a cut between two code points of one such character would
// show a stray accent, half a flag or a broken emoji, so the layout of a name breaks and cuts only
// where one ends.
#include <cstddef>
#include <string>

// The UTF-16 units of the character as a reader sees it that starts at text[at] (at < size):
//  - a code point (two units for a surrogate pair; a lone surrogate is one unit of its own),
//  - with every combining mark after it (general categories Mn, Mc, Me), variation selector,
//    emoji modifier (skin tone) and tag character,
//  - with U+200D (zero width joiner) and the character that it joins on, as in an emoji family,
//  - a regional-indicator pair (a flag) as one,
//  - a Hangul syllable of jamo (leading consonants, vowels, trailing consonants) as one,
//  - after a virama of the Indic scripts that write conjuncts, the consonant it joins on.
std::size_t AfxCharacterUnits(const std::wstring& text, std::size_t at);

// The code point that starts at text[at]; *units is set to its UTF-16 units (1 or 2).
char32_t AfxCodePointAt(const std::wstring& text, std::size_t at, std::size_t* units);
