/*
 * Builds, on first use, a 256-entry table giving each byte code its capital: every code maps to
 * itself, then a–z to A–Z, then each Polish lower-case letter to its capital at the codes the font
 * gives them. The char, text and extension functions all read this one table.
 */
#include "host/upper_case.h"

#include <array>
#include <cstdint>

#include "host/charset.h"

namespace {

struct LetterPair {
  char16_t lower, upper;
};

constexpr LetterPair PolishLetters[] = {
    {u'ą', u'Ą'}, {u'ć', u'Ć'}, {u'ę', u'Ę'}, {u'ł', u'Ł'}, {u'ń', u'Ń'},
    {u'ó', u'Ó'}, {u'ś', u'Ś'}, {u'ź', u'Ź'}, {u'ż', u'Ż'},
};

// The capital of every code, the Polish letters at their places in the font's code page.
const std::array<uint8_t, 256>& UpperCodes() {
  static const std::array<uint8_t, 256> upper = [] {
    std::array<uint8_t, 256> table {};
    for (int code = 0; code < 256; ++code) table[code] = static_cast<uint8_t>(code);
    for (int code = 'a'; code <= 'z'; ++code) table[code] = static_cast<uint8_t>(code - 'a' + 'A');
    for (const LetterPair& pair : PolishLetters) {
      uint8_t lower = 0, capital = 0;
      // A pair is skipped unless the font has both letters, so that code keeps itself as its
      // capital.
      if (FontCodeOf(pair.lower, lower) && FontCodeOf(pair.upper, capital)) table[lower] = capital;
    }
    return table;
  }();
  return upper;
}

}  // namespace

// The cast to uint8_t keeps codes above 127 from indexing below zero.
char UpperCaseChar(char c) { return static_cast<char>(UpperCodes()[static_cast<uint8_t>(c)]); }

std::string UpperCaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseChar(c);
  return upper;
}

bool HasExtension(std::string_view name, std::string_view upperExt) {
  // For "song.mp3" and ".MP3", the tail ".mp3" is uppercased to ".MP3" and matches. A name shorter
  // than the extension is false.
  return name.size() >= upperExt.size() && UpperCaseText(name.substr(name.size() - upperExt.size())) == upperExt;
}
