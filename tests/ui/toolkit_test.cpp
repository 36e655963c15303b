// The toolkit's boxes, texts, saved areas, mouse mapping and request box, by their pixels
// and results.
#include <gtest/gtest.h>

#include "host/input.h"
#include "host/input_state.h"
#include "host/screen.h"
#include "ui/toolkit.h"

namespace {

int Pixel(int x, int y) { return screenPixels[y * ScreenWidth + x]; }

class Toolkit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    ClearKeyBuffer();
  }
};

}  // namespace

TEST_F(Toolkit, BoxHasLightTopLeftAndDarkBottomRight) {
  DrawBox(10, 20, 30, 15, 3, 15, 14);
  struct Case {
    int x, y, colour;
    const char* where;
  } cases[] = {
      {10, 20, 15, "top-left corner"}, {40, 20, 15, "top-right corner belongs to the top edge"},
      {10, 35, 15, "bottom-left corner belongs to the left edge"}, {11, 35, 14, "bottom edge"},
      {40, 35, 14, "bottom-right corner"}, {40, 21, 14, "right edge"},
      {25, 27, 3, "inside"}, {11, 21, 3, "first inside pixel"}, {39, 34, 3, "last inside pixel"},
      {41, 27, 0, "outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.where;
}

TEST_F(Toolkit, FrameLeavesTheInsideAlone) {
  SetFillStyle(FillStyle::Solid, 9);
  Bar(0, 0, 100, 100);
  DrawFrame(10, 10, 20, 20, 15, 14);
  EXPECT_EQ(Pixel(20, 20), 9);
  EXPECT_EQ(Pixel(10, 10), 15);
  EXPECT_EQ(Pixel(30, 30), 14);
}

TEST_F(Toolkit, TextShadowFallsOnePixelRightAndUp) {
  DrawText(100, 100, 2, 1, "I");
  DrawText(200, 100, 2, 0, "I");
  int textPixels = 0, shadowPixels = 0;
  for (int y = 90; y < 110; ++y) {
    for (int x = 95; x < 110; ++x) {
      if (Pixel(x, y) == 2) ++textPixels;
      if (Pixel(x, y) == 1) {
        ++shadowPixels;
        // every shadow pixel is a text pixel moved by (+1, -1), unless the text covers it
        EXPECT_EQ(Pixel(200 + (x - 1 - 100), y + 1), 2) << x << "," << y;
      }
    }
  }
  EXPECT_GT(textPixels, 0);
  EXPECT_GT(shadowPixels, 0);
  for (int y = 90; y < 110; ++y) {
    for (int x = 195; x < 210; ++x) EXPECT_NE(Pixel(x, y), 1) << "no shadow asked for";
  }
}

TEST_F(Toolkit, TitledBoxHasStripesAndASunkenPlate) {
  DrawTitledBox(100, 100, 200, 60, 0, 15, 14, " Info ");
  // stripes at y + 3i (light) and y + 3i + 1 (dark), away from the plate
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(Pixel(105, 100 + 3 * i), 15);
    EXPECT_EQ(Pixel(105, 101 + 3 * i), 14);
  }
  // plate: t = 48, c = 76; sunken box at (174, 102) of 52 x 10
  EXPECT_EQ(Pixel(174, 102), 14) << "plate's top-left is dark";
  EXPECT_EQ(Pixel(226, 112), 15) << "plate's bottom-right is light";
  EXPECT_EQ(Pixel(180, 105), 0) << "plate filled over the stripes";

  ResetScreen();
  DrawTitledBox(100, 100, 200, 60, 0, 15, 14, "");
  EXPECT_EQ(Pixel(200, 103), 15) << "without a title the stripes run through";
}

TEST_F(Toolkit, RestoreAreaPutsBackWhatWasSaved) {
  for (int i = 0; i < 50; ++i) PutPixel(300 + i, 200 + i % 7, i % 16);
  std::vector<uint8_t> before(screenPixels, screenPixels + ScreenWidth * ScreenHeight);
  SaveArea(290, 190, 80, 30);
  DrawBox(290, 190, 80, 30, 8, 15, 14);
  DrawText(295, 200, 2, 1, "covered");
  RestoreArea();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPixels));
  RestoreArea();  // nothing saved: nothing happens
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screenPixels));
}

TEST_F(Toolkit, EleventhSavedAreaEndsTheProgram) {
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
  MouseReset();
}

TEST_F(Toolkit, SystemRequestTakesOnlyYesNoAndEsc) {
  struct Case {
    const char* keys;
    bool answer;
  } cases[] = {{"axy", true}, {"qN", false}, {"1\x1b", false}, {"Y", true}, {"\rn", false}};
  for (const Case& c : cases) {
    ClearKeyBuffer();
    for (const char* k = c.keys; *k; ++k) PushKey(static_cast<uint8_t>(*k));
    EXPECT_EQ(AskSystemRequest("Save changes ?"), c.answer) << c.keys;
  }
}

TEST_F(Toolkit, WaitKeySkipsCode255) {
  PushKey(255);
  PushKey(255);
  PushKey('k');
  PushKey('z');
  WaitKey();
  EXPECT_EQ(ReadKey(), 'z');
}
