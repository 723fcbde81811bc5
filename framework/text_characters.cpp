#include "framework/text_characters.h"

#include <algorithm>
#include <iterator>

namespace {

// The classes of code points that the rules read (tools/make-grapheme-breaks.py tells where each
// comes from). Extend, ExtendInConjunct and Virama are all of UAX #29's class Extend.
enum class CharacterClass : unsigned char {
  Other, CR, LF, Control, Extend, ExtendInConjunct, Virama, ZWJ, RegionalIndicator, Prepend, SpacingMark,
  L, V, T, LV, LVT, HangulSyllable, Pictographic, Consonant
};

struct ClassRange {
  char32_t first, last;
  CharacterClass value;
};

// GetStringTypeW cannot tell these: Wine flags precomposed letters (é) and some spacing letters as
// non-spacing, misses spacing marks such as the Devanagari visarga, and gives a surrogate pair
// only the surrogate flags.
constexpr ClassRange kClasses[] = {
#include "framework/grapheme_breaks.inc"
};

constexpr char32_t kFirstHangulSyllable = 0xAC00;
constexpr char32_t kHangulTrailingConsonants = 28;  // with "none": the syllables of one vowel

CharacterClass ClassOf(char32_t c) {
  const ClassRange* after = std::upper_bound(std::begin(kClasses), std::end(kClasses), c,
                                             [](char32_t value, const ClassRange& r) { return value < r.first; });
  if (after == std::begin(kClasses) || c > std::prev(after)->last) return CharacterClass::Other;
  const CharacterClass value = std::prev(after)->value;
  if (value != CharacterClass::HangulSyllable) return value;
  // A syllable without a trailing consonant (LV) takes one after it; one with it (LVT) only more.
  return (c - kFirstHangulSyllable) % kHangulTrailingConsonants == 0 ? CharacterClass::LV : CharacterClass::LVT;
}

bool IsExtend(CharacterClass c) {
  return c == CharacterClass::Extend || c == CharacterClass::ExtendInConjunct || c == CharacterClass::Virama;
}

// What the rules need to know of the character so far, beyond the class of its last code point.
struct SoFar {
  CharacterClass last;
  enum class Emoji { none, pictograph, joined } emoji;  // a pictograph, then Extend only; then U+200D
  bool oddIndicators;  // it ends in an odd number of regional indicators
  enum class Conjunct { none, consonant, linked } conjunct;  // a consonant, then marks; a virama among them
};

SoFar Start(CharacterClass first) {
  return {first, first == CharacterClass::Pictographic ? SoFar::Emoji::pictograph : SoFar::Emoji::none,
          first == CharacterClass::RegionalIndicator,
          first == CharacterClass::Consonant ? SoFar::Conjunct::consonant : SoFar::Conjunct::none};
}

SoFar Append(const SoFar& s, CharacterClass next) {
  using C = CharacterClass;
  SoFar after = Start(next);
  if (s.emoji == SoFar::Emoji::pictograph && IsExtend(next)) after.emoji = SoFar::Emoji::pictograph;
  if (s.emoji == SoFar::Emoji::pictograph && next == C::ZWJ) after.emoji = SoFar::Emoji::joined;
  if (next == C::RegionalIndicator) after.oddIndicators = !s.oddIndicators;
  if (s.conjunct != SoFar::Conjunct::none) {
    if (next == C::Virama) after.conjunct = SoFar::Conjunct::linked;
    if (next == C::ExtendInConjunct || next == C::ZWJ) after.conjunct = s.conjunct;
  }
  return after;
}

// Whether next belongs to the character so far: the rules GB3 to GB13 of UAX #29 in their order,
// the conjunct's among them where Unicode 15.1 puts it (GB9c); GB999 breaks everywhere else.
bool Joins(const SoFar& s, CharacterClass next) {
  using C = CharacterClass;
  if (s.last == C::CR) return next == C::LF;                              // GB3, GB4
  if (s.last == C::LF || s.last == C::Control) return false;              // GB4
  if (next == C::CR || next == C::LF || next == C::Control) return false;  // GB5
  switch (s.last) {                                                        // GB6 to GB8: Hangul
    case C::L:
      if (next == C::L || next == C::V || next == C::LV || next == C::LVT) return true;
      break;
    case C::LV:
    case C::V:
      if (next == C::V || next == C::T) return true;
      break;
    case C::LVT:
    case C::T:
      if (next == C::T) return true;
      break;
    default: break;
  }
  if (IsExtend(next) || next == C::ZWJ || next == C::SpacingMark) return true;      // GB9, GB9a
  if (s.last == C::Prepend) return true;                                            // GB9b
  if (s.conjunct == SoFar::Conjunct::linked && next == C::Consonant) return true;   // GB9c
  if (s.emoji == SoFar::Emoji::joined && next == C::Pictographic) return true;      // GB11
  return s.oddIndicators && next == C::RegionalIndicator;                          // GB12, GB13
}

}  // namespace

char32_t AfxCodePointAt(const std::wstring& text, std::size_t at, std::size_t* units) {
  const wchar_t first = text[at];
  const bool pair = first >= 0xD800 && first <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
  if (units != nullptr) *units = pair ? 2 : 1;
  if (!pair) return first;
  return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
}

std::size_t AfxCharacterUnits(const std::wstring& text, std::size_t at) {
  std::size_t units = 0;
  SoFar soFar = Start(ClassOf(AfxCodePointAt(text, at, &units)));
  std::size_t end = at + units;
  while (end < text.size()) {
    const CharacterClass next = ClassOf(AfxCodePointAt(text, end, &units));
    if (!Joins(soFar, next)) break;
    soFar = Append(soFar, next);
    end += units;
  }
  return end - at;
}
