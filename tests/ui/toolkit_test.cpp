// The toolkit's boxes, texts, saved areas, mouse mapping and request box, by their pixels
// and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input.h"
#include "host/input_state.h"
#include "host/keys.h"
#include "host/screen.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

namespace {

// Reads the colour index at (x, y) from the row-major screen buffer, ScreenWidth entries per row.
int Pixel(int x, int y) { return screenPixels[y * ScreenWidth + x]; }

class Toolkit : public ::testing::Test {
 protected:
  // Each test starts from a reset screen and an empty key buffer; the reset screen reads Grey
  // wherever nothing is drawn, as the "outside" case below relies on.
  void SetUp() override {
    ResetScreen();
    ClearKeyBuffer();
  }
};

}  // namespace

TEST_F(Toolkit, BoxHasLightTopLeftAndDarkBottomRight) {
  // The edges sit at x 10 and 40 and at y 20 and 35, so a width of 30 puts the right edge at 10 +
  // 30 and the inside runs 11..39 by 21..34.
  DrawBox(10, 20, 30, 15, Colour::DarkBlue, Colour::LightGrey, Colour::DarkGrey);
  struct Case {
    int x, y, colour;
    const char* where;
  } cases[] = {
      {10, 20, Colour::LightGrey, "top-left corner"}, {40, 20, Colour::LightGrey, "top-right corner belongs to the top edge"},
      {10, 35, Colour::LightGrey, "bottom-left corner belongs to the left edge"}, {11, 35, Colour::DarkGrey, "bottom edge"},
      {40, 35, Colour::DarkGrey, "bottom-right corner"}, {40, 21, Colour::DarkGrey, "right edge"},
      {25, 27, Colour::DarkBlue, "inside"}, {11, 21, Colour::DarkBlue, "first inside pixel"}, {39, 34, Colour::DarkBlue, "last inside pixel"},
      {41, 27, Colour::Grey, "outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.where;
}

TEST_F(Toolkit, FrameLeavesTheInsideAlone) {
  // The green fill comes first so that an unchanged inside pixel at (20, 20) shows the frame drew
  // only its edges.
  SetFillStyle(FillStyle::Solid, Colour::Green);
  Bar(0, 0, 100, 100);
  DrawFrame(10, 10, 20, 20, Colour::LightGrey, Colour::DarkGrey);
  EXPECT_EQ(Pixel(20, 20), Colour::Green);
  EXPECT_EQ(Pixel(10, 10), Colour::LightGrey);
  EXPECT_EQ(Pixel(30, 30), Colour::DarkGrey);
}

TEST_F(Toolkit, TextShadowFallsOnePixelRightAndUp) {
  DrawText(100, 100, Colour::White, WithShadow, "I");
  DrawText(200, 100, Colour::White, NoShadow, "I");
  int textPixels = 0, shadowPixels = 0;
  for (int y = 90; y < 110; ++y) {
    for (int x = 95; x < 110; ++x) {
      if (Pixel(x, y) == Colour::White) ++textPixels;
      // A black pixel at (x, y) near the shadowed "I" is undone by (-1, +1) and moved onto the
      // unshadowed copy at x 200, where it must land on white.
      if (Pixel(x, y) == Colour::Black) {
        ++shadowPixels;
        // every shadow pixel is a text pixel moved by (+1, -1), unless the text covers it
        EXPECT_EQ(Pixel(200 + (x - 1 - 100), y + 1), Colour::White) << x << "," << y;
      }
    }
  }
  EXPECT_GT(textPixels, 0);
  EXPECT_GT(shadowPixels, 0);
  for (int y = 90; y < 110; ++y) {
    // The copy drawn with NoShadow must have no black anywhere around it.
    for (int x = 195; x < 210; ++x) EXPECT_NE(Pixel(x, y), Colour::Black) << "no shadow asked for";
  }
}

TEST_F(Toolkit, TitledBoxHasStripesAndASunkenPlate) {
  DrawTitledBox(100, 100, 200, 60, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, " Info ");
  // stripes at y + 3i (light) and y + 3i + 1 (dark), away from the plate
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(Pixel(105, 100 + 3 * i), Colour::LightGrey);
    EXPECT_EQ(Pixel(105, 101 + 3 * i), Colour::DarkGrey);
  }
  // plate: t = 48, c = 76; sunken box at (174, 102) of 52 x 10
  EXPECT_EQ(Pixel(174, 102), Colour::DarkGrey) << "plate's top-left is dark";
  EXPECT_EQ(Pixel(226, 112), Colour::LightGrey) << "plate's bottom-right is light";
  // Row 105 would be a dark stripe (101 + 3 * 1 + 1 is not it, but 100 + 3i and 101 + 3i cover it
  // only outside the plate), so Grey here shows the plate was filled.
  EXPECT_EQ(Pixel(180, 105), Colour::Grey) << "plate filled over the stripes";

  ResetScreen();
  DrawTitledBox(100, 100, 200, 60, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, "");
  // Row 103 is the first light stripe, and x 200 is where the plate would otherwise sit.
  EXPECT_EQ(Pixel(200, 103), Colour::LightGrey) << "without a title the stripes run through";
}

TEST_F(Toolkit, RestoreAreaPutsBackWhatWasSaved) {
  // The pixels land in x 300..349 and y 200..206, all inside the 80 by 30 area saved from (290,
  // 190).
  for (int i = 0; i < 50; ++i) PutPixel(300 + i, 200 + i % 7, i % 16);
  std::vector<uint8_t> before(screenPixels, screenPixels + ScreenWidth * ScreenHeight);
  SaveArea(290, 190, 80, 30);
  DrawBox(290, 190, 80, 30, Colour::Red, Colour::LightGrey, Colour::DarkGrey);
  DrawText(295, 200, Colour::White, WithShadow, "covered");
  RestoreArea();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPixels));
  RestoreArea();  // nothing saved: nothing happens
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPixels));
}

TEST_F(Toolkit, EleventhSavedAreaEndsTheProgram) {
  // The block runs in a child process; if eleven saves did not end it with code 1, std::exit(7)
  // would, and the exit code check would fail.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 11; ++i) SaveArea(0, 0, 10, 10);
        std::exit(7);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(Toolkit, MouseReadReportsMiddleAloneAsThree) {
  struct Case {
    int held, read;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {7, 7}};
  for (const Case& c : cases) {
    MouseReset();
    SetMouseButton(c.held, true);
    int x, y, buttons;
    MouseRead(x, y, buttons);
    EXPECT_EQ(buttons, c.read) << "held " << c.held;
  }
  // The last reset leaves no button held for later tests.
  MouseReset();
}

TEST_F(Toolkit, SystemRequestTakesOnlyYesNoAndEsc) {
  struct Case {
    std::vector<uint8_t> keys;
    bool answer;
  } cases[] = {
      {{'a', 'x', 'y'}, true}, {{'q', 'N'}, false}, {{'1', Key::Esc}, false},
      {{'Y'}, true},           {{Key::Enter, 'n'}, false},
  };
  for (const Case& c : cases) {
    // Clearing per case keeps keys left by the previous case from answering this one.
    ClearKeyBuffer();
    for (uint8_t k : c.keys) PushKey(k);
    EXPECT_EQ(AskSystemRequest("Save changes ?"), c.answer) << std::string(c.keys.begin(), c.keys.end());
  }
}

TEST_F(Toolkit, WaitKeySkipsCode255) {
  PushKey(Key::None);
  PushKey(Key::None);
  PushKey('k');
  PushKey('z');
  WaitKey();
  // WaitKey takes the two 255 codes and then 'k', the first real key, so 'z' is the one left to
  // read.
  EXPECT_EQ(ReadKey(), 'z');
}
