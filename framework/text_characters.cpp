#include "framework/text_characters.h"

#include <algorithm>
#include <iterator>

namespace {

struct CodeRange {
  char32_t first, last;
};

// The combining marks. GetStringTypeW's C3 flags do not tell them: Wine flags precomposed letters
// (é) and some spacing letters as non-spacing, misses spacing marks such as the Devanagari visarga,
// and a surrogate pair gets only the surrogate flags.
constexpr CodeRange kMarks[] = {
#include "framework/combining_marks.inc"
};

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

bool IsMark(char32_t c) {
  const CodeRange* after = std::upper_bound(std::begin(kMarks), std::end(kMarks), c,
                                            [](char32_t value, const CodeRange& r) { return value < r.first; });
  return after != std::begin(kMarks) && c <= std::prev(after)->last;
}

// What stays on the character before it, whatever that is.
bool Extends(char32_t c) {
  return IsMark(c) ||                      // variation selectors are marks too
         c == 0x200D ||                    // the joiner; the character after it is taken as well
         InRange(c, 0x1F3FB, 0x1F3FF) ||   // emoji modifiers
         InRange(c, 0xE0020, 0xE007F);     // tags (the flags of regions)
}

bool IsRegionalIndicator(char32_t c) { return InRange(c, 0x1F1E6, 0x1F1FF); }

// Hangul: leading consonants (L), vowels (V), trailing consonants (T), precomposed syllables that
// end in a vowel (LV) or a trailing consonant (LVT).
enum class Jamo { none, L, V, T, LV, LVT };

Jamo JamoOf(char32_t c) {
  if (InRange(c, 0x1100, 0x115F) || InRange(c, 0xA960, 0xA97C)) return Jamo::L;
  if (InRange(c, 0x1160, 0x11A7) || InRange(c, 0xD7B0, 0xD7C6)) return Jamo::V;
  if (InRange(c, 0x11A8, 0x11FF) || InRange(c, 0xD7CB, 0xD7FB)) return Jamo::T;
  if (InRange(c, 0xAC00, 0xD7A3)) return (c - 0xAC00) % 28 == 0 ? Jamo::LV : Jamo::LVT;
  return Jamo::none;
}

bool JamoJoins(Jamo before, Jamo after) {
  switch (before) {
    case Jamo::L: return after == Jamo::L || after == Jamo::V || after == Jamo::LV || after == Jamo::LVT;
    case Jamo::LV:
    case Jamo::V: return after == Jamo::V || after == Jamo::T;
    case Jamo::LVT:
    case Jamo::T: return after == Jamo::T;
    default: return false;
  }
}

// The viramas after which the next consonant of the same script is written as one conjunct with
// the consonant before: Devanagari, Bengali, Gujarati, Oriya, Telugu, Malayalam.
bool IsConjunctVirama(char32_t c) {
  return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}

bool IsConsonantOfScript(char32_t c, char32_t virama) {
  return c / 0x80 == virama / 0x80 && !IsMark(c) && (c % 0x80) >= 0x15 && (c % 0x80) <= 0x39;
}

}  // namespace

char32_t AfxCodePointAt(const std::wstring& text, std::size_t at, std::size_t* units) {
  const wchar_t first = text[at];
  if (first >= 0xD800 && first <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
    *units = 2;
    return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
  }
  *units = 1;
  return first;
}

std::size_t AfxCharacterUnits(const std::wstring& text, std::size_t at) {
  std::size_t units = 0;
  char32_t previous = AfxCodePointAt(text, at, &units);
  std::size_t end = at + units;
  Jamo jamo = JamoOf(previous);
  bool pairedIndicator = false;
  char32_t virama = 0;  // the last conjunct virama, while only marks follow it
  while (end < text.size()) {
    const char32_t next = AfxCodePointAt(text, end, &units);
    const Jamo nextJamo = JamoOf(next);
    const bool joins = Extends(next) || previous == 0x200D ||
                       (IsRegionalIndicator(previous) && IsRegionalIndicator(next) && !pairedIndicator) ||
                       JamoJoins(jamo, nextJamo) || (virama != 0 && IsConsonantOfScript(next, virama));
    if (!joins) break;
    pairedIndicator = IsRegionalIndicator(previous) && IsRegionalIndicator(next);
    if (IsConjunctVirama(next))
      virama = next;
    else if (!IsMark(next))
      virama = 0;
    jamo = nextJamo;
    previous = next;
    end += units;
  }
  return end - at;
}
