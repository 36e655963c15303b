#include "host/charset.h"

#include <array>
#include <unordered_map>

namespace {

// Code page 437: the symbols below the blank, then 0x7F and the upper half.
constexpr char16_t LowSymbols[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t House = 0x2302;  // 0x7F
constexpr char16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The Polish letters of Mazovia, which take these places of code page 437 in the font.
struct PolishPlace {
  uint8_t code;
  char16_t letter;
};
constexpr PolishPlace PolishPlaces[] = {
    {0x86, u'ą'}, {0x8D, u'ć'}, {0x91, u'ę'}, {0x92, u'ł'}, {0xA4, u'ń'}, {0xA2, u'ó'},
    {0x9E, u'ś'}, {0xA6, u'ź'}, {0xA7, u'ż'}, {0x8F, u'Ą'}, {0x95, u'Ć'}, {0x90, u'Ę'},
    {0x9C, u'Ł'}, {0xA5, u'Ń'}, {0xA3, u'Ó'}, {0x98, u'Ś'}, {0xA0, u'Ź'}, {0xA1, u'Ż'},
};

// Base letters of U+00C0..U+017F, for accented letters the font does not have.
constexpr std::string_view LatinBases =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"  // U+00C0..U+00FF
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLl"
    "NnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";  // ..U+017F
constexpr char32_t LatinFirst = 0x00C0;
static_assert(LatinBases.size() == 0x0180 - LatinFirst);

// Typographic quotes and dashes read as their plain forms.
struct Stand {
  char16_t character;
  char plain;
};
constexpr Stand Stands[] = {
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x201E, '"'},  {0x2013, '-'},  {0x2014, '-'},  {0x2212, '-'}, {0x2026, '.'},
};

using FontTable = std::array<char32_t, 256>;

FontTable BuildFontTable() {
  FontTable table{};
  // Code 0 takes LowSymbols[0], which is U+0000, so FontCodeCharacter(0) gives the null character.
  for (int code = 0; code < 32; ++code) table[code] = LowSymbols[code];
  for (int code = 32; code < 127; ++code) table[code] = static_cast<char32_t>(code);
  table[127] = House;
  for (int code = 128; code < 256; ++code) table[code] = UpperHalf[code - 128];
  // Written last so that each Polish letter replaces whatever the upper-half list put at its code.
  for (const PolishPlace& p : PolishPlaces) table[p.code] = p.letter;
  return table;
}

const FontTable& Font() {
  static const FontTable table = BuildFontTable();
  return table;
}

const std::unordered_map<char32_t, uint8_t>& CodesByCharacter() {
  static const std::unordered_map<char32_t, uint8_t> codes = [] {
    std::unordered_map<char32_t, uint8_t> map;
    // Code 0 is left out because FontCodeOf answers U+0000 itself. emplace keeps a key already
    // present, so if two codes show the same character, the lower code is the one found.
    for (int code = 1; code < 256; ++code) map.emplace(Font()[code], static_cast<uint8_t>(code));
    return map;
  }();
  return codes;
}

// Decodes the well-formed UTF-8 sequence at text[at]; its length, or 0 when none starts
// there (overlong forms, surrogates and values past U+10FFFF are not well formed).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& character) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // The caller must pass at < text.size(), because the lead byte is read without a check.
  uint8_t lead = byte(at);
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  size_t length;
  char32_t value, minimum;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0x80..0xBF are continuation
  // bytes, so all of these fall to the final else.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well formed.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For C3 A9, value starts at 0x03 and becomes 0x03 << 6
    // | 0x29 = 0xE9, which is at least the two-byte minimum 0x80, so 2 is returned.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // This catches overlong three- and four-byte forms, F4 leads that reach past U+10FFFF, and
  // encoded surrogates.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  character = value;
  return length;
}

// Writes the shortest UTF-8 form. Callers here pass only font characters, which come from char16_t
// tables and so stay below U+10000. U+0000 becomes a single zero byte.
void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The font code that stands for a character: its own, a base letter, a plain stand-in, "?".
uint8_t ShownCode(char32_t c) {
  uint8_t code = 0;
  if (FontCodeOf(c, code)) return code;
  // The base letter is an ASCII byte, and codes 32..126 show their own ASCII character, so the
  // byte serves directly as the font code. The index is c - 0xC0; for example, U+00C9 reads
  // LatinBases[9].
  if (c >= LatinFirst && c < LatinFirst + LatinBases.size()) {
    return static_cast<uint8_t>(LatinBases[c - LatinFirst]);
  }
  for (const Stand& s : Stands) {
    if (s.character == c) return static_cast<uint8_t>(s.plain);
  }
  return '?';
}

}  // namespace

char32_t FontCodeCharacter(uint8_t code) { return Font()[code]; }

bool FontCodeOf(char32_t character, uint8_t& code) {
  // U+0000 is not in the reverse map, so it is answered here with code 0; this is how a NUL
  // survives Utf8ToFontCodes.
  if (character == 0) {
    code = 0;
    return true;
  }
  auto found = CodesByCharacter().find(character);
  if (found == CodesByCharacter().end()) return false;
  code = found->second;
  return true;
}

bool IsUtf8(std::string_view text) {
  char32_t c;
  for (size_t at = 0; at < text.size();) {
    size_t length = DecodeUtf8(text, at, c);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

TextEncoding EncodingOf(std::string_view text) {
  return IsUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Dos;
}

std::string ScreenText(std::string_view text) {
  // Only a text that is valid as a whole gets decoded, so DecodeUtf8 never returns 0 in the loop
  // below and at always advances.
  if (!IsUtf8(text)) return std::string(text);
  std::string shown;
  char32_t c;
  for (size_t at = 0; at < text.size();) {
    at += DecodeUtf8(text, at, c);
    // ShownCode always yields some code, so the result has exactly one byte for each character.
    shown += static_cast<char>(ShownCode(c));
  }
  return shown;
}

std::string Utf8Text(std::string_view text) {
  // Each DOS byte becomes the character its font code shows; code 0 comes out as a zero byte.
  if (IsUtf8(text)) return std::string(text);
  std::string utf8;
  for (char byte : text) AppendUtf8(utf8, FontCodeCharacter(static_cast<uint8_t>(byte)));
  return utf8;
}

std::vector<std::string> SplitCharacters(std::string_view text) {
  std::vector<std::string> characters;
  const bool utf8 = IsUtf8(text);
  char32_t c;
  for (size_t at = 0; at < text.size();) {
    size_t length = utf8 ? DecodeUtf8(text, at, c) : 1;
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

size_t CharacterCount(std::string_view text) {
  if (!IsUtf8(text)) return text.size();
  size_t count = 0;
  // In valid UTF-8 each character has exactly one byte not of the form 10xxxxxx, so counting those
  // bytes counts characters. For example, "zł" is 3 bytes and counts 2.
  for (char byte : text) count += (static_cast<uint8_t>(byte) & 0xC0) != 0x80;
  return count;
}

std::string FirstCharacters(std::string_view text, size_t count) {
  // DOS text is one byte a character, so count bytes are taken, and substr clamps a count that
  // runs past the end.
  if (!IsUtf8(text)) return std::string(text.substr(0, count));
  char32_t c;
  size_t at = 0;
  // The loop also stops at the end of the text, so a count larger than the character count returns
  // the whole text.
  for (size_t n = 0; n < count && at < text.size(); ++n) at += DecodeUtf8(text, at, c);
  return std::string(text.substr(0, at));
}

std::string FontCodeText(uint8_t code, TextEncoding encoding) {
  // In DOS text, code 0 is a real one-byte character. As UTF-8 it would be a NUL, so the UTF-8
  // form is left empty instead.
  if (encoding == TextEncoding::Dos) return std::string(1, static_cast<char>(code));
  std::string text;
  if (code != 0) AppendUtf8(text, FontCodeCharacter(code));
  return text;
}

std::vector<uint8_t> Utf8ToFontCodes(std::string_view text) {
  std::vector<uint8_t> codes;
  char32_t c;
  // Unlike the other functions, this one decodes piece by piece, without IsUtf8 first. Invalid
  // bytes are therefore skipped one at a time, and the valid characters around them still count.
  for (size_t at = 0; at < text.size();) {
    size_t length = DecodeUtf8(text, at, c);
    uint8_t code = 0;
    if (length == 0) {
      ++at;  // a stray byte types nothing
      continue;
    }
    // Characters the font lacks are dropped rather than shown as "?" the way ShownCode would;
    // U+0000 yields code 0.
    if (FontCodeOf(c, code)) codes.push_back(code);
    at += length;
  }
  return codes;
}
