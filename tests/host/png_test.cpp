// Screenshots: written through the palette, read back, byte for byte repeatable.
#include "host/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "host/screen.h"

namespace fs = std::filesystem;

namespace {

class PngTest : public ::testing::Test {
 protected:
  // Each test starts from a reset screen and its own directory, named with the process id so that
  // two runs of the test binary at once do not share it; TearDown removes the directory with
  // everything in it.
  void SetUp() override {
    ResetScreen();
    dir = fs::temp_directory_path() / ("kora_png_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir;
};

// For example 37 gives 37 * 255 = 9435, and 9435 / 63 is 149.8, kept as 149; 14, 25 and 40 give
// 56, 101 and 161.
struct PaletteCase {
  int colour;
  DacColor dac;
  uint8_t red, green, blue;  // v * 255 / 63, truncated
};

TEST_F(PngTest, ScreenshotShowsPixelsThroughThePalette) {
  const PaletteCase cases[] = {
      {0, {37, 37, 37}, 149, 149, 149},
      {1, {0, 0, 0}, 0, 0, 0},
      {2, {63, 63, 63}, 255, 255, 255},
      {3, {14, 25, 40}, 56, 101, 161},
      {15, {52, 52, 22}, 210, 210, 89},
  };
  for (const PaletteCase& c : cases) {
    SetPaletteColor(c.colour, c.dac.red, c.dac.green, c.dac.blue);
  }
  // A small drawing: a bar in colour 3, a line in 15 through it, one pixel in 2.
  SetFillStyle(FillStyle::Solid, 3);
  Bar(100, 100, 120, 110);
  SetColor(15);
  Line(90, 105, 130, 105);
  PutPixel(639, 479, 2);
  // Colour 1 appears only here, so every case is used; the rest of the screen keeps colour 0 from
  // the reset, and every pixel must hold one of the five cases' colours.
  PutPixel(0, 0, 1);

  std::string path = PathOf("shot.png");
  ASSERT_TRUE(SaveScreenshot(path));
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(LoadPngRgb(path, width, height, rgb));
  ASSERT_EQ(width, ScreenWidth);
  ASSERT_EQ(height, ScreenHeight);
  ASSERT_EQ(rgb.size(), size_t{ScreenWidth} * ScreenHeight * 3);

  // Each pixel of the file is checked against the palette entry of the colour the screen holds
  // there, and the first mismatch stops the test with its coordinates.
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const PaletteCase* expected = nullptr;
      for (const PaletteCase& c : cases) {
        if (c.colour == GetPixel(x, y)) expected = &c;
      }
      ASSERT_NE(expected, nullptr) << x << ", " << y;
      const uint8_t* got = &rgb[(size_t{ScreenWidth} * y + x) * 3];
      ASSERT_EQ(got[0], expected->red) << x << ", " << y;
      ASSERT_EQ(got[1], expected->green) << x << ", " << y;
      ASSERT_EQ(got[2], expected->blue) << x << ", " << y;
    }
  }
  // Spot checks that the drawing itself made it (not just the background).
  EXPECT_EQ(rgb[(size_t{ScreenWidth} * 105 + 95) * 3 + 2], 89);   // the line, colour 15
  EXPECT_EQ(rgb[(size_t{ScreenWidth} * 101 + 101) * 3 + 2], 161);  // the bar, colour 3
}

TEST_F(PngTest, SameScreenGivesTheSameBytes) {
  SetColor(11);
  OutTextXY(20, 20, "KORA");
  ASSERT_TRUE(SaveScreenshot(PathOf("a.png")));
  ASSERT_TRUE(SaveScreenshot(PathOf("b.png")));
  // The two files must match byte for byte, so two saves of the same screen write the same bytes.
  EXPECT_EQ(ReadAll(PathOf("a.png")), ReadAll(PathOf("b.png")));
}

TEST_F(PngTest, FailuresLeaveNoFile) {
  // The save fails because the subdirectory does not exist, and the failure leaves no partial or
  // temporary file in the test directory.
  EXPECT_FALSE(SaveScreenshot(PathOf("missing/shot.png")));
  EXPECT_TRUE(fs::is_empty(dir));

  std::ofstream(PathOf("not.png")) << "not a picture";
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Both a file that is not a PNG and a file that does not exist make the loader return false.
  EXPECT_FALSE(LoadPngRgb(PathOf("not.png"), width, height, rgb));
  EXPECT_FALSE(LoadPngRgb(PathOf("absent.png"), width, height, rgb));
}

TEST_F(PngTest, ScreenshotReplacesAnOlderFile) {
  // The old file is replaced by a loadable picture, and it is the only entry afterwards, so no
  // temporary file stays beside it.
  std::ofstream(PathOf("shot.png")) << "old";
  ASSERT_TRUE(SaveScreenshot(PathOf("shot.png")));
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(LoadPngRgb(PathOf("shot.png"), width, height, rgb));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
