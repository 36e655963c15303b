// The drawing primitives, checked pixel by pixel on small shapes.
#include "host/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "host/font.h"

namespace {

struct Point {
  int x, y;
};

class ScreenTest : public ::testing::Test {
 protected:
  // Every test starts from the reset state, so colours, styles and viewports set by one test do
  // not leak into the next.
  void SetUp() override { ResetScreen(); }

  // Colour 6 everywhere, so that drawing in colour 0 shows too.
  void Background() {
    SetFillStyle(FillStyle::Solid, 6);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  }

  // Reports each wrong pixel with its coordinates and with what, so one failing case shows all its
  // mismatches.
  void ExpectPixels(const std::vector<Point>& points, int colour, const char* what) {
    for (const Point& p : points) {
      EXPECT_EQ(GetPixel(p.x, p.y), colour) << what << " at (" << p.x << ", " << p.y << ")";
    }
  }
};

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  LineStyle style;
  // Drawn points must have the drawing colour and untouched points must keep the background.
  std::vector<Point> drawn, untouched;
};

TEST_F(ScreenTest, LinesDrawTheirPixels) {
  const LineCase cases[] = {
      {"horizontal", 10, 10, 20, 10, LineStyle::Solid, {{10, 10}, {15, 10}, {20, 10}},
       {{9, 10}, {21, 10}, {15, 11}}},
      {"shallow", 0, 0, 6, 2, LineStyle::Solid,
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}, {{1, 1}, {2, 0}, {5, 1}, {7, 2}}},
      {"steep, drawn upwards", 2, 6, 0, 0, LineStyle::Solid,
       {{2, 6}, {2, 5}, {1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}, {{1, 5}, {0, 2}}},
      {"single point", 30, 30, 30, 30, LineStyle::Solid, {{30, 30}}, {{31, 30}, {30, 31}}},
      {"dotted horizontal", 0, 5, 17, 5, LineStyle::Dotted,
       {{0, 5}, {1, 5}, {4, 5}, {5, 5}, {8, 5}, {9, 5}, {12, 5}, {13, 5}, {16, 5}, {17, 5}},
       {{2, 5}, {3, 5}, {6, 5}, {7, 5}, {10, 5}, {11, 5}, {14, 5}, {15, 5}}},
      {"dotted vertical", 3, 0, 3, 7, LineStyle::Dotted, {{3, 0}, {3, 1}, {3, 4}, {3, 5}},
       {{3, 2}, {3, 3}, {3, 6}, {3, 7}}},
      // The pattern counts from the line's start even where the screen cuts it.
      {"dotted from off screen", -2, 40, 9, 40, LineStyle::Dotted,
       {{2, 40}, {3, 40}, {6, 40}, {7, 40}}, {{0, 40}, {1, 40}, {4, 40}, {5, 40}}},
      {"far off-screen ends", -100000, 50, 100000, 50, LineStyle::Solid,
       {{0, 50}, {320, 50}, {639, 50}}, {{0, 49}, {0, 51}}},
  };
  // In the shallow case y moves up at x 2 and x 5; dotted draws 2 pixels and skips 2, counted from
  // x1, so a line starting at -2 is on at -2 and -1, off at 0 and 1, and on at 2 and 3.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen is reset for each case because the line style set for a dotted case would carry
    // over to the next.
    ResetScreen();
    Background();
    SetColor(7);
    SetLineStyle(c.style);
    Line(c.x1, c.y1, c.x2, c.y2);
    ExpectPixels(c.drawn, 7, "drawn");
    ExpectPixels(c.untouched, 6, "untouched");
  }
}

TEST_F(ScreenTest, RectangleDrawsOnlyItsEdges) {
  Background();
  SetColor(2);
  Rectangle(50, 60, 70, 65);
  // Corners and points along all four edges are drawn, while the inside and the points just
  // outside keep the background.
  ExpectPixels({{50, 60}, {70, 60}, {60, 60}, {50, 65}, {70, 65}, {50, 62}, {70, 63}}, 2, "edge");
  ExpectPixels({{60, 62}, {51, 61}, {49, 60}, {71, 65}, {60, 66}}, 6, "inside or outside");
}

TEST_F(ScreenTest, BarFillsWithEachStyle) {
  const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  struct Case {
    const char* name;
    FillStyle style;
    std::vector<std::pair<Point, int>> expected;
  } cases[] = {
      {"solid", FillStyle::Solid, {{{3, 3}, 14}, {{4, 3}, 14}, {{10, 10}, 14}, {{11, 10}, 6}}},
      {"empty fills with colour 0", FillStyle::Empty, {{{3, 3}, 0}, {{10, 10}, 0}, {{2, 3}, 6}}},
      // Row 3 of the pattern is 0x55: set at odd columns, clear (colour 0) at even ones.
      {"user pattern", FillStyle::User,
       {{{3, 3}, 14}, {{4, 3}, 0}, {{4, 4}, 14}, {{3, 4}, 0}, {{10, 10}, 14}, {{10, 9}, 0},
        {{11, 10}, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreen();
    Background();
    if (c.style == FillStyle::User) {
      // Row 4 of the pattern is 0xAA, set at even columns, so (4, 4) is drawn; row 9 uses pattern
      // row 1, 0x55, so (10, 9) is clear.
      SetFillPattern(checker, 14);
    } else {
      SetFillStyle(c.style, 14);
    }
    // The reversed corners fill 3..10 in both directions, ends included: (10, 10) is filled and
    // (11, 10) is not.
    Bar(10, 10, 3, 3);  // corners in either order
    for (const auto& [p, colour] : c.expected) ExpectPixels({p}, colour, "bar");
  }
}

TEST_F(ScreenTest, UserPatternIsAlignedToTheScreen) {
  const uint8_t firstColumn[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  SetViewPort(3, 0, 639, 479, true);
  SetFillPattern(firstColumn, 9);
  Bar(0, 0, 20, 2);  // absolute x 3..23: the pattern's column 0 falls at x 8 and 16
  SetViewPort(0, 0, 639, 479, true);
  ExpectPixels({{8, 0}, {16, 1}}, 9, "pattern column");
  // Absolute x 3 is where the viewport starts, and it is a gap, so the pattern's columns are
  // counted from the screen's left edge and not from the viewport's.
  ExpectPixels({{3, 0}, {7, 0}, {9, 1}, {11, 2}}, 0, "pattern gap");
}

TEST_F(ScreenTest, CircleReachesItsRadius) {
  Background();
  SetColor(11);
  Circle(100, 100, 20);
  // The four points at exactly radius 20 are drawn, while the centre and (110, 110), about 14.1
  // from it, are not.
  ExpectPixels({{120, 100}, {80, 100}, {100, 80}, {100, 120}}, 11, "extreme point");
  ExpectPixels({{100, 100}, {121, 100}, {100, 79}, {110, 110}}, 6, "off the circle");
  Circle(0, 0, 10);  // three quarters off screen
  // Only the part of the clipped circle on the screen is drawn.
  ExpectPixels({{10, 0}, {0, 10}}, 11, "clipped circle");
}

struct PieCase {
  const char* name;
  int start, end;
  Point inside, outside;
};

TEST_F(ScreenTest, PieSliceFillsTheSectorAndOutlinesIt) {
  const PieCase cases[] = {
      {"first quadrant", 0, 90, {212, 188}, {188, 212}},
      {"dial of the meters", 27, 153, {200, 180}, {220, 198}},
      {"across zero", 270, 90, {215, 195}, {185, 195}},
      {"full circle", 0, 360, {188, 212}, {240, 200}},
  };
  // Angles go counter-clockwise from the right with y growing downwards, so 0..90 is the upper
  // right and 270..90 is the right half.
  for (const PieCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreen();
    Background();
    SetColor(2);
    SetFillStyle(FillStyle::Solid, 9);
    PieSlice(200, 200, c.start, c.end, 30);
    ExpectPixels({c.inside}, 9, "inside");
    ExpectPixels({c.outside}, 6, "outside");
  }
  // The outline of the first quadrant: both radii and the arc between them.
  ResetScreen();
  Background();
  SetColor(2);
  SetFillStyle(FillStyle::Solid, 9);
  PieSlice(200, 200, 0, 90, 30);
  // These points lie on the radius at 0 degrees, on the radius at 90 degrees, and on the arc:
  // (226, 185) is sqrt(26 * 26 + 15 * 15) = 30.02 from the centre.
  ExpectPixels({{215, 200}, {230, 200}, {200, 185}, {200, 170}, {226, 185}}, 2, "outline");
  // The points at 180 and 270 degrees, on the circle but outside the sector, are not drawn.
  ExpectPixels({{170, 200}, {200, 230}}, 6, "arc outside the sector");
}

TEST_F(ScreenTest, TextDrawsGlyphPixelsOnly) {
  Background();
  SetColor(11);
  OutTextXY(8, 16, "A");
  const uint8_t* glyph = FontGlyph('A');
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The high bit of each glyph row is the leftmost column, and clear bits keep the background,
      // so text is drawn without a box behind it.
      int expected = (glyph[row] & (0x80 >> column)) ? 11 : 6;
      EXPECT_EQ(GetPixel(8 + column, 16 + row), expected) << column << ", " << row;
    }
  }
}

TEST(FontTest, ClassicGlyphOfA) {
  const uint8_t expected[8] = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_EQ(std::memcmp(FontGlyph('A'), expected, 8), 0);
}

TEST(FontTest, PolishLettersAreDistinctFromTheirBasesAndEachOther) {
  const std::pair<uint8_t, char> letters[] = {
      {0x86, 'a'}, {0x8D, 'c'}, {0x91, 'e'}, {0x92, 'l'}, {0xA4, 'n'}, {0xA2, 'o'},
      {0x9E, 's'}, {0xA6, 'z'}, {0xA7, 'z'}, {0x8F, 'A'}, {0x95, 'C'}, {0x90, 'E'},
      {0x9C, 'L'}, {0xA5, 'N'}, {0xA3, 'O'}, {0x98, 'S'}, {0xA0, 'Z'}, {0xA1, 'Z'}};
  std::set<std::vector<uint8_t>> seen;
  for (const auto& [code, base] : letters) {
    const uint8_t* glyph = FontGlyph(code);
    const uint8_t* plain = FontGlyph(static_cast<uint8_t>(base));
    EXPECT_NE(std::memcmp(glyph, plain, 8), 0) << "code " << int(code);
    // ź and ż share the base z, and the set also makes them differ from each other.
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(glyph, glyph + 8)).second) << "code " << int(code);
    if (base >= 'a') {  // a small letter keeps its base glyph whole under the mark
      for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(glyph[row] & plain[row], plain[row]) << "code " << int(code) << " row " << row;
      }
    }
  }
}

struct ClipCase {
  const char* name;
  bool clip;
  std::vector<Point> drawn, untouched;  // absolute screen points
};

TEST_F(ScreenTest, ViewPortMovesTheOriginAndClipsOnlyWhenAsked) {
  const ClipCase cases[] = {
      {"clipping", true, {{100, 100}, {100, 110}, {199, 110}, {104, 130}},
       {{99, 110}, {200, 110}, {50, 110}, {104, 150}, {100, 99}}},
      {"no clipping", false, {{100, 100}, {99, 110}, {50, 110}, {200, 110}, {0, 120}, {104, 160}},
       {{101, 101}}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreen();
    Background();
    SetViewPort(100, 100, 199, 149, c.clip);
    SetColor(3);
    PutPixel(0, 0, 3);
    // In the viewport, y 10 is absolute 110; with clipping the line covers only x 100..199, and
    // without it the line crosses the whole screen.
    Line(-50, 10, 300, 10);
    Line(-1000, 20, 1000, 20);
    // This line runs from absolute y 130 to 160; clipping stops it at 149, so (104, 150) stays
    // untouched.
    Line(4, 30, 4, 60);  // leaves the viewport at its bottom
    SetViewPort(0, 0, ScreenWidth - 1, ScreenHeight - 1, true);
    ExpectPixels(c.drawn, 3, "drawn");
    ExpectPixels(c.untouched, 6, "untouched");
  }
}

TEST_F(ScreenTest, ClearViewPortClearsOnlyTheViewport) {
  Background();
  SetViewPort(10, 10, 19, 19, false);
  ClearViewPort();
  // ClearViewPort fills with colour 0; the reads use viewport coordinates and see past the
  // viewport, since (-1, 0) is absolute (9, 10), and (10, 5), absolute (20, 15), is outside the
  // cleared area.
  EXPECT_EQ(GetPixel(0, 0), 0);  // viewport coordinates: absolute (10, 10)
  EXPECT_EQ(GetPixel(9, 9), 0);
  EXPECT_EQ(GetPixel(-1, 0), 6);
  EXPECT_EQ(GetPixel(10, 5), 6);
}

TEST_F(ScreenTest, ImageRoundTripRestoresTheRectangle) {
  Background();
  SetColor(12);
  Line(10, 10, 19, 14);
  std::vector<uint8_t> image;
  GetImage(10, 10, 19, 14, image);
  EXPECT_EQ(image.size(), ImageSize(10, 10, 19, 14));
  std::vector<uint8_t> before(screenPixels, screenPixels + sizeof screenPixels);
  SetFillStyle(FillStyle::Solid, 1);
  Bar(5, 5, 30, 30);
  // The image brings back the line and the background that the bar had covered.
  PutImage(10, 10, image);
  for (int y = 10; y <= 14; ++y) {
    for (int x = 10; x <= 19; ++x) {
      EXPECT_EQ(GetPixel(x, y), before[y * ScreenWidth + x]) << x << ", " << y;
    }
  }
  EXPECT_EQ(GetPixel(20, 10), 1);  // outside the image: left as drawn

  // Put partly off screen: the visible part lands, nothing else is touched.
  PutImage(ScreenWidth - 3, ScreenHeight - 2, image);
  EXPECT_EQ(GetPixel(ScreenWidth - 3, ScreenHeight - 2), 12);  // the line's first pixel
  // Put at (-5, -2), the image pixel at (5, 2) lands on (0, 0), and that pixel came from screen
  // (15, 12).
  PutImage(-5, -2, image);
  EXPECT_EQ(GetPixel(0, 0), before[12 * ScreenWidth + 15]);
}

// Wild coordinates must neither write outside the framebuffer (the sanitizer build catches
// that) nor take long (huge spans are cut before they are walked).
TEST_F(ScreenTest, PrimitivesSurviveExtremeCoordinates) {
  std::vector<uint8_t> image;
  const int extremes[] = {INT_MIN, -70000, -1, 700, INT_MAX};
  const uint8_t pattern[8] = {0x81, 0, 0, 0, 0, 0, 0, 0x81};
  SetFillPattern(pattern, 4);
  for (int a : extremes) {
    for (int b : extremes) {
      SetViewPort(a, b, INT_MAX, INT_MAX, true);
      PutPixel(a, b, 5);
      Line(a, b, b, a);
      Rectangle(a, b, b, a);
      Bar(a, b, b, a);
      Circle(a, b, 30);
      Circle(0, 0, INT_MAX);
      PieSlice(a, b, a, b, 50);
      OutTextXY(a, b, "Kora");
      ClearViewPort();
      GetImage(a, b, a, b, image);
      PutImage(a, b, image);
    }
  }
  // No pixel may end up outside the palette, whatever the coordinates did.
  for (uint8_t pixel : screenPixels) ASSERT_LT(pixel, PaletteSize);
}

TEST_F(ScreenTest, DrawingAdvancesTheGeneration) {
  using Draw = void (*)();
  const Draw draws[] = {
      [] { PutPixel(1, 1, 2); },
      [] { Line(0, 0, 5, 5); },
      [] { Bar(0, 0, 5, 5); },
      [] { Circle(50, 50, 5); },
      [] { PieSlice(50, 50, 0, 45, 5); },
      [] { OutTextXY(0, 0, "x"); },
      [] { ClearViewPort(); },
      [] { ClearDevice(); },
      [] { SetPaletteColor(3, 1, 2, 3); },
      [] { PutImage(0, 0, std::vector<uint8_t>{1, 0, 1, 0, 7}); },
  };
  for (Draw draw : draws) {
    uint64_t before = screenGeneration;
    draw();
    // Every drawing call, including a palette change, must raise the generation.
    EXPECT_GT(screenGeneration, before);
  }
}

TEST_F(ScreenTest, ResetRestoresStartState) {
  SetPaletteColor(0, 37, 37, 37);
  SetColor(3);
  SetViewPort(10, 10, 20, 20, false);
  PutPixel(0, 0, 5);
  ResetScreen();
  // The reset restores colour 15, palette entry 0 as black, a cleared screen and the full screen
  // as the viewport.
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(screenPalette[0].red, 0);
  EXPECT_EQ(GetPixel(10, 10), 0);
  PutPixel(0, 0, 4);  // the viewport is the full screen again
  EXPECT_EQ(screenPixels[0], 4);
}

}  // namespace

// The presenter is told of every pixel that changed, and of little else: each drawing,
// compared with the screen before it, lies inside the rectangles taken after it; a drawing
// that changes nothing gives none.
TEST_F(ScreenTest, ChangedRectanglesCoverEveryChangedPixel) {
  using Draw = void (*)();
  struct Case {
    const char* name;
    Draw draw;
    bool changes;
  };
  // The last three cases draw the background colour over itself or draw only off the screen, so
  // they change no pixel and must give no rectangles.
  const Case cases[] = {
      {"pixel", [] { PutPixel(300, 200, 4); }, true},
      {"diagonal line", [] { SetColor(9); Line(20, 30, 230, 170); }, true},
      {"steep dotted line", [] { SetColor(3); SetLineStyle(LineStyle::Dotted); Line(600, 10, 590, 470); }, true},
      {"bar", [] { SetFillStyle(FillStyle::Solid, 11); Bar(100, 100, 104, 230); }, true},
      {"pattern bar",
       [] {
         const uint8_t p[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
         SetFillPattern(p, 14);
         Bar(5, 300, 90, 330);
       },
       true},
      {"pie slice", [] { SetColor(8); SetFillStyle(FillStyle::Solid, 8); PieSlice(400, 300, 27, 153, 34); }, true},
      {"text in a viewport", [] { SetViewPort(200, 400, 260, 410, true); SetColor(2); OutTextXY(3, 1, "KORA kora"); }, true},
      {"the same bar again", [] { SetFillStyle(FillStyle::Solid, 6); Bar(0, 0, 639, 479); }, false},
      {"the same line again", [] { SetColor(6); Line(0, 0, 639, 479); }, false},
      {"a line off the screen", [] { SetColor(2); Line(-50, -50, -10, -3); }, false},
  };
  for (const Case& c : cases) {
    ResetScreen();
    Background();
    ScreenRect rects[64];
    // Takes the rectangles from the reset and the background, so only the drawing below is
    // counted.
    TakeChangedRects(rects, 64);
    std::vector<uint8_t> before(screenPixels, screenPixels + ScreenWidth * ScreenHeight);
    c.draw();
    int count = TakeChangedRects(rects, 64);
    int changed = 0, uncovered = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (screenPixels[y * ScreenWidth + x] == before[y * ScreenWidth + x]) continue;
        ++changed;
        bool covered = false;
        for (int i = 0; i < count; ++i) {
          const ScreenRect& r = rects[i];
          // A changed pixel counts as covered if any rectangle holds it, edges included.
          covered = covered || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
        }
        uncovered += !covered;
      }
    }
    EXPECT_EQ(changed > 0, c.changes) << c.name;
    EXPECT_EQ(uncovered, 0) << c.name;
    if (!c.changes) {
      EXPECT_EQ(count, 0) << c.name;
    }
    // Taking the rectangles empties them, so a second take gives none.
    EXPECT_EQ(TakeChangedRects(rects, 64), 0) << c.name << ": taken twice";
  }
}

TEST_F(ScreenTest, TooManyChangedRectanglesBecomeOneAroundThemAll) {
  // Clears any pending rectangles, with no room to receive them.
  TakeChangedRects(nullptr, 0);
  for (int k = 0; k < 10; ++k) PutPixel(40 * k, 30 * k, 3);  // ten pixels far apart
  ScreenRect rects[4];
  // Ten pixels far apart do not fit in four rectangles, so they merge into one around all of them,
  // from (0, 0) to at least (360, 270), where k is 9.
  ASSERT_EQ(TakeChangedRects(rects, 4), 1);
  EXPECT_LE(rects[0].left, 0);
  EXPECT_LE(rects[0].top, 0);
  EXPECT_GE(rects[0].right, 360);
  EXPECT_GE(rects[0].bottom, 270);
}
