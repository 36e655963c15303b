// The input line as a user meets it: keys typed into the field one after another (an input
// script on the virtual clock), the text and kind that come back, and the field drawn.
#include <gtest/gtest.h>

#include <string>

#include "host/clock.h"
#include "host/input.h"
#include "host/screen.h"
#include "host/script.h"
#include "support/support.h"
#include "ui/colours.h"
#include "ui/input_line.h"
#include "ui/toolkit.h"

namespace {

int Pixel(int x, int y) { return screenPixels[y * ScreenWidth + x]; }

class InputLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockKind(ClockKind::Virtual);
    ResetScreen();
    ClearKeyBuffer();
  }
  // Runs InputLine on the script's keys; each line of keys is one script line, 10 ms apart
  // (the field's blinking cursor keeps waiting until they arrive).
  std::string Edit(const std::string& initial, int maxLength, const std::string& keys,
                   TextEncoding typing = TextEncoding::Dos) {
    std::string path = dir / "keys.script";
    WriteFileBytes(path, std::vector<uint8_t>(keys.begin(), keys.end()));
    std::string error;
    EXPECT_TRUE(LoadScript(path, error)) << error;
    return InputLine(100, 100, initial, maxLength, Colour::Grey, Colour::White, Colour::Red, typing);
  }
  TempDir dir;
};

}  // namespace

TEST(InputClassification, KindsOfFinishedTexts) {
  struct Case {
    const char* text;
    uint8_t kind;
  } cases[] = {
      {"123", InputInteger}, {"-5", InputInteger}, {"-", InputInteger}, {"0", InputInteger},
      {"12.5", InputDecimal}, {"-.", InputDecimal}, {"7.", InputDecimal},
      {"1.2.3", InputText}, {".5", InputText}, {"5-", InputText}, {"", InputText},
      {"abc", InputText}, {"12a", InputText}, {" 12", InputText}, {"+3", InputText},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyInput(c.text), c.kind) << '"' << c.text << '"';
}

TEST_F(InputLineTest, EditingKeys) {
  struct Case {
    const char* initial;
    int maxLength;
    const char* keys;  // script lines
    const char* text;
    uint8_t kind;
  } cases[] = {
      {"C:\\", 30, "key D\nkey Enter\n", "D", InputText},  // the first key replaces the text
      {"C:\\", 30, "key End\ntype WAV\nkey Enter\n", "C:\\WAV", InputText},
      {"ABC", 30, "key Enter\n", "ABC", InputText},
      {"ABC", 30, "key Esc\n", "", InputCancelled},  // Esc first clears, then cancels
      {"", 30, "type AB\nkey Esc\n", "AB", InputCancelled},
      {"ABC", 30, "key Home\nkey Backspace\nkey Enter\n", "ABC", InputText},
      {"ABC", 30, "key End\nkey Backspace\nkey Enter\n", "AB", InputText},
      {"ABC", 30, "key Right\nkey Del\nkey Enter\n", "AC", InputText},
      {"ABC", 30, "key Right\nkey Ins\nkey x\nkey Enter\n", "AxC", InputText},
      {"ABC", 30, "key End\nkey Ins\nkey x\nkey y\nkey Enter\n", "ABCxy", InputText},
      {"ABC", 30, "key Right\nkey x\nkey Enter\n", "AxBC", InputText},
      {"ABC", 30, "key Left\nkey Left\nkey x\nkey Enter\n", "xABC", InputText},
      {"ABC", 30, "key End\nkey Right\nkey Right\nkey x\nkey Enter\n", "ABCx", InputText},
      {"ABC", 30, "key End\nkey PgUp\nkey x\nkey PgDn\nkey y\nkey Enter\n", "xABCy", InputText},
      {"ABC", 30, "key F5\nkey Up\nkey Enter\n", "ABC", InputText},  // other extended keys
      {"", 3, "type ABCD\nkey Enter\n", "ABC", InputText},
      {"ABC", 3, "key Home\nkey x\nkey Enter\n", "xAB", InputText},  // insert drops the last
      {"", 5, "type 12.5\nkey Enter\n", "12.5", InputDecimal},
      {"7", 5, "type -40\nkey Enter\n", "-40", InputInteger},
      {"x", 5, "key Backspace\nkey Enter\n", "", InputText},  // Backspace counts as typing
  };
  for (const Case& c : cases) {
    std::string text = Edit(c.initial, c.maxLength, c.keys);
    EXPECT_EQ(text, c.text) << c.initial << " / " << c.keys;
    EXPECT_EQ(inputKind, c.kind) << c.initial << " / " << c.keys;
  }
}

TEST_F(InputLineTest, KeysWaitingBeforeTheFieldOpensAreDropped) {
  PushKey('Z');
  EXPECT_EQ(Edit("", 10, "type ok\nkey Enter\n"), "ok");
}

TEST_F(InputLineTest, FieldIsSunkenAndShowsTheText) {
  Edit("", 5, "type 42\nkey Enter\n");
  // DrawBox(98, 97, 52, 12): black top and left, light grey bottom and right, grey inside
  EXPECT_EQ(Pixel(98, 97), Colour::Black);
  EXPECT_EQ(Pixel(98, 109), Colour::Black);
  EXPECT_EQ(Pixel(150, 109), Colour::LightGrey);
  EXPECT_EQ(Pixel(150, 98), Colour::LightGrey);
  int textPixels = 0;
  for (int y = 100; y < 108; ++y) {
    for (int x = 100; x < 116; ++x) textPixels += Pixel(x, y) == Colour::White;
  }
  EXPECT_GT(textPixels, 10);
}

TEST_F(InputLineTest, CursorBlinksEvery400Ms) {
  // Nothing arrives for a while: the "_" under the cursor (x 100..107, row 107) shows in the
  // cursor colour for 400 ms, then in the background colour for 400 ms, and so on.
  struct Case {
    int waitMs;
    bool cursorShown;
  } cases[] = {{200, true}, {500, false}, {1000, true}, {1300, false}};
  for (const Case& c : cases) {
    uint64_t start = ProgramTimeUs();
    Edit("", 5, "wait " + std::to_string(c.waitMs) + "\nkey Enter\n");
    uint64_t waitedMs = (ProgramTimeUs() - start) / 1000;
    EXPECT_GE(waitedMs, static_cast<uint64_t>(c.waitMs));
    EXPECT_LT(waitedMs, static_cast<uint64_t>(c.waitMs) + 20);
    int cursorPixels = 0;
    for (int x = 100; x < 108; ++x) cursorPixels += Pixel(x, 107) == Colour::Red;
    EXPECT_EQ(cursorPixels > 0, c.cursorShown) << c.waitMs << " ms";
  }
}

// A UTF-8 text is edited a character at a time, and typed letters (Mazovia codes from the
// keyboard) go into the text in the encoding asked for.
TEST_F(InputLineTest, EditsCharactersInEitherEncoding) {
  const TextEncoding Utf8 = TextEncoding::Utf8, Dos = TextEncoding::Dos;
  struct Case {
    std::string initial;
    int maxLength;
    const char* keys;
    TextEncoding typing;
    std::string text;
  } cases[] = {
      {"Zażółć", 30, "key End\nkey Backspace\nkey Enter\n", Utf8, "Zażół"},
      {"Zażółć", 30, "key Right\nkey Right\nkey Del\nkey Enter\n", Utf8, "Zaółć"},
      {"Zażółć", 30, "key End\ntype ę\nkey Enter\n", Utf8, "Zażółćę"},
      {"Zażółć", 4, "key Enter\n", Utf8, "Zażó"},  // the field holds four characters
      {"", 30, "type Łódź\nkey Enter\n", Utf8, "Łódź"},
      {"", 30, "type Łódź\nkey Enter\n", Dos, "\x9C\xA2" "d\xA6"},
      {"Za\xA7", 30, "key End\ntype ó\nkey Enter\n", Dos, "Za\xA7\xA2"},
      {"日本", 30, "key End\ntype x\nkey Enter\n", Utf8, "日本x"},  // kept, though shown as "?"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(c.initial, c.maxLength, c.keys, c.typing), c.text) << c.initial << " / " << c.keys;
  }
}

TEST_F(InputLineTest, FieldShowsTheFontsLetters) {
  Edit("Zażółć", 10, "key Enter\n");
  // the same six cells drawn from the font codes
  std::vector<uint8_t> drawn(screenPixels + 99 * ScreenWidth, screenPixels + 108 * ScreenWidth);
  ResetScreen();
  Edit("Za\xA7\xA2\x92\x8D", 10, "key Enter\n");
  std::vector<uint8_t> expected(screenPixels + 99 * ScreenWidth, screenPixels + 108 * ScreenWidth);
  EXPECT_EQ(drawn, expected);
}
