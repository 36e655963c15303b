// The font's characters and texts in the two encodings: which letters the font has, how a
// UTF-8 text and a DOS text reach the screen, and how typed codes go back into text.
#include <gtest/gtest.h>

#include "host/charset.h"
#include "host/script.h"

TEST(Charset, FontCodesOfLetters) {
  struct Case {
    const char* letter;
    int code;  // -1: the font has no glyph for it
  } cases[] = {
      {"A", 'A'},   {"ą", 0x86},  {"ć", 0x8D},  {"ę", 0x91}, {"ł", 0x92}, {"ń", 0xA4}, {"ó", 0xA2},
      {"ś", 0x9E},  {"ź", 0xA6},  {"ż", 0xA7},  {"Ą", 0x8F}, {"Ć", 0x95}, {"Ę", 0x90}, {"Ł", 0x9C},
      {"Ń", 0xA5},  {"Ó", 0xA3},  {"Ś", 0x98},  {"Ź", 0xA0}, {"Ż", 0xA1}, {"é", 0x82}, {"ü", 0x81},
      {"Ç", 0x80},  {"ß", 0xE1},  {"♪", 0x0D},  {"░", 0xB0}, {"ä", 0x84}, {"Ö", 0x99},
      {"å", -1},    {"ñ", -1},    {"É", -1},  // their places hold Polish letters
      {"ř", -1},    {"日", -1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> characters = SplitCharacters(c.letter);
    ASSERT_EQ(characters.size(), 1u) << c.letter;
    std::vector<uint8_t> codes = Utf8ToFontCodes(c.letter);
    if (c.code < 0) {
      EXPECT_TRUE(codes.empty()) << c.letter;
    } else {
      ASSERT_EQ(codes.size(), 1u) << c.letter;
      EXPECT_EQ(codes[0], c.code) << c.letter;
      EXPECT_EQ(FontCodeText(static_cast<uint8_t>(c.code), TextEncoding::Utf8), c.letter);
    }
  }
}

TEST(Charset, TextsAsTheFontShowsThem) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"SONG1.WAV", "SONG1.WAV"},
      {"Zażółć gęślą jaźń", "Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4"},
      // a DOS title in Mazovia is already in font codes
      {"Za\xA7\xA2\x92\x8D", "Za\xA7\xA2\x92\x8D"},
      {"Café Ünïcode", "Caf\x82 \x9An\x8B" "code"},
      // letters the font lacks show their base letter, anything else "?"
      {"Dvořák Ősz Åse", "Dvorak Osz Ase"},
      {"日本 – “x”", "?? - \"x\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenText(c.text), c.shown) << c.text;
}

// What leaves the program (the desktop's player controls) is UTF-8 whatever the list's
// encoding: a DOS title's codes become the letters they show.
TEST(Charset, TextsAsUtf8) {
  EXPECT_EQ(Utf8Text("Za\xA7\xA2\x92\x8D g\x91\x9El\x86"), "Zażółć gęślą");
  EXPECT_EQ(Utf8Text("Zażółć"), "Zażółć");
  EXPECT_EQ(Utf8Text("SONG1.WAV"), "SONG1.WAV");
  EXPECT_TRUE(IsUtf8(Utf8Text("\xFF\x80\xB0")));
}

TEST(Charset, OnlyWellFormedUtf8IsUtf8) {
  struct Case {
    std::string text;
    bool utf8;
    size_t characters;
  } cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"żółw", true, 4},
      {"\xF0\x9F\x8E\xB5 ok", true, 4},
      {"\xA7\xA2\x92w", false, 4},        // Mazovia bytes
      {"\xC0\x80", false, 2},             // overlong
      {"\xED\xA0\x80", false, 3},         // a surrogate
      {"\xF4\x90\x80\x80", false, 4},     // past U+10FFFF
      {"ab\xC5", false, 3},               // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
    EXPECT_EQ(CharacterCount(c.text), c.characters) << c.text;
    EXPECT_EQ(EncodingOf(c.text), c.utf8 ? TextEncoding::Utf8 : TextEncoding::Dos) << c.text;
  }
  EXPECT_EQ(FirstCharacters("żółw", 2), "żó");
  EXPECT_EQ(FirstCharacters("\xA7\xA2\x92w", 2), "\xA7\xA2");
  EXPECT_EQ(FirstCharacters("ab", 5), "ab");
}

TEST(Charset, TypedCodesInEachEncoding) {
  EXPECT_EQ(FontCodeText(0x86, TextEncoding::Dos), "\x86");
  EXPECT_EQ(FontCodeText(0x86, TextEncoding::Utf8), "ą");
  EXPECT_EQ(FontCodeText('x', TextEncoding::Utf8), "x");
  // a script types UTF-8: Polish letters arrive as their Mazovia codes
  EXPECT_EQ(TextToCodes("aż"), (std::vector<uint8_t>{'a', 0xA7}));
}
