#include "host/upper_case.h"

#include <cstdint>

namespace {

struct LetterPair {
  uint8_t lower, upper;
};

// ą ć ę ł ń ó ś ź ż in code page Mazovia.
constexpr LetterPair PolishLetters[] = {
    {0x86, 0x8F}, {0x8D, 0x95}, {0x91, 0x90}, {0x92, 0x9C}, {0xA4, 0xA5},
    {0xA2, 0xA3}, {0x9E, 0x98}, {0xA6, 0xA0}, {0xA7, 0xA1},
};

}  // namespace

char UpperCaseChar(char c) {
  uint8_t code = static_cast<uint8_t>(c);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
  for (const LetterPair& pair : PolishLetters) {
    if (code == pair.lower) return static_cast<char>(pair.upper);
  }
  return c;
}

std::string UpperCaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseChar(c);
  return upper;
}

bool HasExtension(std::string_view name, std::string_view upperExt) {
  return name.size() >= upperExt.size() && UpperCaseText(name.substr(name.size() - upperExt.size())) == upperExt;
}
