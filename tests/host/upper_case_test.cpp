/*
 * Checks upper-casing of text: ASCII letters and nine paired high bytes are raised, capitals and
 * other characters stay, and every other high byte passes through.
 */
#include <gtest/gtest.h>

#include "host/upper_case.h"

TEST(UpperCase, AsciiAndPolishLettersOfMazovia) {
  const char lower[] = "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7";
  const char upper[] = "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1";
  EXPECT_EQ(UpperCaseText(lower), upper);
  EXPECT_EQ(UpperCaseText(upper), upper) << "capitals stay";
  EXPECT_EQ(UpperCaseText("music.Lst /pg"), "MUSIC.LST /PG");
  EXPECT_EQ(UpperCaseText("{z}@[a]`~09"), "{Z}@[A]`~09");
  for (int c = 128; c < 256; ++c) {
    char ch = static_cast<char>(c);
    // Bytes of the lower table are skipped here, since they are meant to change.
    bool polish = std::string(lower).find(ch) != std::string::npos;
    if (!polish) {
      EXPECT_EQ(UpperCaseChar(ch), ch) << "code " << c;
    }
  }
}
