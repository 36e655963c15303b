// The BGI-style primitives over our one framebuffer. Every primitive plots through one
// clipping test, so no coordinate, however wild, can reach outside screenPixels; lines and
// shapes are first cut to the clip rectangle so that huge coordinates cost no time.
#include "host/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/font.h"

namespace {

constexpr int MaxColour = PaletteSize - 1;
constexpr uint16_t DottedLinePattern = 0xCCCC;  // BGI's DOTTED_LINE, first pixel = top bit
constexpr size_t ImageHeaderBytes = 4;          // width and height, 16 bits each, little end
constexpr int64_t MaxImageSpan = 0xFFFF;
constexpr int MaxRadius = 0x7FFF;  // radii are 16-bit as in the BGI; larger ones draw nothing

// The palette the graphics mode starts with: the standard 16 EGA colours.
constexpr DacColor DefaultPalette[PaletteSize] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

}  // namespace

uint8_t screenPixels[ScreenWidth * ScreenHeight];
DacColor screenPalette[PaletteSize] = {
    DefaultPalette[0],  DefaultPalette[1],  DefaultPalette[2],  DefaultPalette[3],
    DefaultPalette[4],  DefaultPalette[5],  DefaultPalette[6],  DefaultPalette[7],
    DefaultPalette[8],  DefaultPalette[9],  DefaultPalette[10], DefaultPalette[11],
    DefaultPalette[12], DefaultPalette[13], DefaultPalette[14], DefaultPalette[15]};
uint64_t screenGeneration = 0;

namespace {

// A rectangle of absolute screen pixels, inclusive; empty when left > right or top > bottom.
struct Box {
  int64_t left, top, right, bottom;
  bool Contains(int64_t x, int64_t y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  bool Empty() const { return left > right || top > bottom; }
};

constexpr Box FullScreen{0, 0, ScreenWidth - 1, ScreenHeight - 1};

Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Drawing state: colours and styles, then the viewport and the clip rectangle it gives.
struct DrawState {
  int colour = MaxColour;
  LineStyle lineStyle = LineStyle::Solid;
  FillStyle fillStyle = FillStyle::Solid;
  int fillColour = MaxColour;
  uint8_t fillPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

  Box viewPort = FullScreen;
  bool clip = true;
  Box clipBox = FullScreen;
};
DrawState state;

int64_t AbsX(int64_t x) { return x + state.viewPort.left; }
int64_t AbsY(int64_t y) { return y + state.viewPort.top; }

// What changed since the presenter last looked, in tiles of 8x8 pixels.
constexpr int TileSize = 8;
constexpr int TileColumns = ScreenWidth / TileSize, TileRows = ScreenHeight / TileSize;
bool changedTiles[TileRows][TileColumns];

void Touch(const Box& box) {
  Box area = Intersect(box, FullScreen);
  if (area.Empty()) return;
  for (int64_t row = area.top / TileSize; row <= area.bottom / TileSize; ++row) {
    for (int64_t column = area.left / TileSize; column <= area.right / TileSize; ++column) {
      changedTiles[row][column] = true;
    }
  }
}

// Writes a pixel, noting it only when its colour changes.
void SetAbs(int64_t x, int64_t y, uint8_t colour) {
  uint8_t& pixel = screenPixels[y * ScreenWidth + x];
  if (pixel == colour) return;
  pixel = colour;
  changedTiles[y / TileSize][x / TileSize] = true;
}

void PlotAbs(int64_t x, int64_t y, int colour) {
  if (!state.clipBox.Contains(x, y)) return;
  SetAbs(x, y, static_cast<uint8_t>(colour));
}

// The fill colour of an absolute pixel; user patterns are aligned to the screen, not the shape.
uint8_t FillColourAt(int64_t x, int64_t y) {
  switch (state.fillStyle) {
    case FillStyle::Empty:
      return 0;
    case FillStyle::Solid:
      return static_cast<uint8_t>(state.fillColour);
    case FillStyle::User:
      return (state.fillPattern[y & 7] & (0x80 >> (x & 7))) ? static_cast<uint8_t>(state.fillColour)
                                                           : 0;
  }
  return 0;
}

// Fills an absolute rectangle (already ordered) with the fill style, within the clip box.
void FillBoxAbs(const Box& box) {
  Box area = Intersect(box, state.clipBox);
  if (area.Empty()) return;
  if (state.fillStyle != FillStyle::User) {
    uint8_t colour = FillColourAt(area.left, area.top);  // one colour for the whole box
    const size_t width = static_cast<size_t>(area.right - area.left + 1);
    for (int64_t y = area.top; y <= area.bottom; ++y) {
      uint8_t* row = &screenPixels[y * ScreenWidth + area.left];
      if (std::all_of(row, row + width, [colour](uint8_t p) { return p == colour; })) continue;
      std::memset(row, colour, width);
      Touch({area.left, y, area.right, y});
    }
    return;
  }
  for (int64_t y = area.top; y <= area.bottom; ++y) {
    for (int64_t x = area.left; x <= area.right; ++x) SetAbs(x, y, FillColourAt(x, y));
  }
}

bool PatternAllows(LineStyle style, int64_t step) {
  if (style == LineStyle::Solid) return true;
  return (DottedLinePattern >> (15 - (step & 15))) & 1;
}

// A line between absolute points. Pixel k along the major axis sits at the minor offset
// k * minorSpan / majorSpan rounded half up, which is what Bresenham's error term gives; the
// closed form lets us start at the first step inside the clip box.
void LineAbs(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour, LineStyle style) {
  int64_t dx = x2 - x1, dy = y2 - y1;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t major1 = xMajor ? x1 : y1, minor1 = xMajor ? y1 : x1;
  int64_t majorSpan = std::llabs(xMajor ? dx : dy), minorSpan = std::llabs(xMajor ? dy : dx);
  int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int64_t low = xMajor ? state.clipBox.left : state.clipBox.top;
  int64_t high = xMajor ? state.clipBox.right : state.clipBox.bottom;
  // Steps whose major coordinate lies within [low, high].
  int64_t first = majorStep > 0 ? low - major1 : major1 - high;
  int64_t last = majorStep > 0 ? high - major1 : major1 - low;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, majorSpan);
  // The offset's quotient and remainder at the first step, then carried step by step; in
  // 128 bits, as the spans of far-off end points can exceed 32 bits each.
  const __int128 denominator = __int128 {2} * majorSpan, increment = __int128 {2} * minorSpan;
  __int128 quotient = 0, remainder = 0;
  if (majorSpan > 0 && first <= last) {
    __int128 numerator = increment * first + majorSpan;
    quotient = numerator / denominator;
    remainder = numerator % denominator;
  }
  for (int64_t k = first; k <= last; ++k) {
    const int64_t offset = static_cast<int64_t>(quotient);
    if (majorSpan > 0) {
      remainder += increment;  // the minor span never exceeds the major one: one carry at most
      if (remainder >= denominator) {
        remainder -= denominator;
        ++quotient;
      }
    }
    if (!PatternAllows(style, k)) continue;
    int64_t major = major1 + majorStep * k, minor = minor1 + minorStep * offset;
    if (xMajor) {
      PlotAbs(major, minor, colour);
    } else {
      PlotAbs(minor, major, colour);
    }
  }
}

// Calls plot(dx, dy) for every point of the midpoint circle of the radius around the origin.
template <typename Plot>
void ForCirclePoints(int64_t radius, Plot plot) {
  int64_t x = radius, y = 0, decision = 1 - radius;
  while (x >= y) {
    const int64_t points[8][2] = {{x, y},  {y, x},  {-y, x},  {-x, y},
                                  {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) plot(p[0], p[1]);
    ++y;
    if (decision < 0) {
      decision += 2 * y + 1;
    } else {
      --x;
      decision += 2 * (y - x) + 1;
    }
  }
}

// The circle's square around an absolute centre misses the clip box entirely.
bool CircleOutsideClip(int64_t cx, int64_t cy, int64_t radius) {
  Box bounds{cx - radius, cy - radius, cx + radius, cy + radius};
  return Intersect(bounds, state.clipBox).Empty();
}

// A sector from start counter-clockwise over sweep degrees (0..360), y growing downwards.
struct Sector {
  double start = 0, sweep = 360;
  bool Contains(int64_t dx, int64_t dy) const {
    if (sweep >= 360 || (dx == 0 && dy == 0)) return true;
    double angle = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI;
    double relative = std::fmod(angle - start + 720.0, 360.0);
    return relative <= sweep + 1e-9;
  }
};

Sector MakeSector(int startAngle, int endAngle) {
  int start = ((startAngle % 360) + 360) % 360;
  int end = ((endAngle % 360) + 360) % 360;
  int sweep = end - start;
  if (sweep < 0) sweep += 360;
  if (sweep == 0 && startAngle != endAngle) sweep = 360;
  return {static_cast<double>(start), static_cast<double>(sweep)};
}

// Ends a primitive.
void Changed() { ++screenGeneration; }

}  // namespace

void SetPaletteColor(int colour, int red, int green, int blue) {
  if (colour < 0 || colour > MaxColour) return;
  screenPalette[colour] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                           static_cast<uint8_t>(blue & 63)};
  Touch(FullScreen);  // every pixel of the colour looks different
  Changed();
}

void SetColor(int colour) { state.colour = colour & MaxColour; }
int GetColor() { return state.colour; }
void SetLineStyle(LineStyle style) { state.lineStyle = style; }

void SetFillStyle(FillStyle style, int colour) {
  state.fillStyle = style;
  state.fillColour = colour & MaxColour;
}

void SetFillPattern(const uint8_t pattern[8], int colour) {
  std::memcpy(state.fillPattern, pattern, sizeof state.fillPattern);
  SetFillStyle(FillStyle::User, colour);
}

void SetViewPort(int left, int top, int right, int bottom, bool clip) {
  // A viewport reaching past the screen keeps its origin; the screen edges still cut.
  state.viewPort = {left, top, right, bottom};
  state.clip = clip;
  state.clipBox = clip ? Intersect(state.viewPort, FullScreen) : FullScreen;
}

void SetFullScreenViewPort() { SetViewPort(0, 0, ScreenWidth - 1, ScreenHeight - 1, true); }

void PutPixel(int x, int y, int colour) {
  PlotAbs(AbsX(x), AbsY(y), colour & MaxColour);
  Changed();
}

int GetPixel(int x, int y) {
  int64_t ax = AbsX(x), ay = AbsY(y);
  if (!FullScreen.Contains(ax, ay)) return 0;
  return screenPixels[ay * ScreenWidth + ax];
}

void Line(int x1, int y1, int x2, int y2) {
  LineAbs(AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2), state.colour, state.lineStyle);
  Changed();
}

void Rectangle(int left, int top, int right, int bottom) {
  Line(left, top, right, top);
  Line(right, top, right, bottom);
  Line(right, bottom, left, bottom);
  Line(left, bottom, left, top);
}

void Bar(int left, int top, int right, int bottom) {
  Box box{AbsX(std::min(left, right)), AbsY(std::min(top, bottom)), AbsX(std::max(left, right)),
          AbsY(std::max(top, bottom))};
  FillBoxAbs(box);
  Changed();
}

void Circle(int x, int y, int radius) {
  if (radius < 0 || radius > MaxRadius) return;
  int64_t cx = AbsX(x), cy = AbsY(y);
  if (CircleOutsideClip(cx, cy, radius)) return;
  ForCirclePoints(radius, [&](int64_t dx, int64_t dy) { PlotAbs(cx + dx, cy + dy, state.colour); });
  Changed();
}

void PieSlice(int x, int y, int startAngle, int endAngle, int radius) {
  if (radius < 0 || radius > MaxRadius) return;
  int64_t cx = AbsX(x), cy = AbsY(y);
  if (CircleOutsideClip(cx, cy, radius)) return;
  Sector sector = MakeSector(startAngle, endAngle);
  // The fill reaches out to where the midpoint circle's outline runs.
  int64_t limit = int64_t{radius} * radius + radius;
  Box area = Intersect({cx - radius, cy - radius, cx + radius, cy + radius}, state.clipBox);
  for (int64_t py = area.top; py <= area.bottom; ++py) {
    for (int64_t px = area.left; px <= area.right; ++px) {
      int64_t dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= limit && sector.Contains(dx, dy)) {
        SetAbs(px, py, FillColourAt(px, py));
      }
    }
  }
  ForCirclePoints(radius, [&](int64_t dx, int64_t dy) {
    if (sector.Contains(dx, dy)) PlotAbs(cx + dx, cy + dy, state.colour);
  });
  if (sector.sweep < 360) {
    for (double angle : {sector.start, sector.start + sector.sweep}) {
      double radians = angle * M_PI / 180.0;
      int64_t ex = cx + std::llround(radius * std::cos(radians));
      int64_t ey = cy - std::llround(radius * std::sin(radians));
      LineAbs(cx, cy, ex, ey, state.colour, state.lineStyle);
    }
  }
  Changed();
}

void OutTextXY(int x, int y, std::string_view text) {
  int64_t left = AbsX(x), top = AbsY(y);
  Box textBox{left, top, left + 8 * static_cast<int64_t>(text.size()) - 1, top + 7};
  if (text.empty() || Intersect(textBox, state.clipBox).Empty()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int64_t charLeft = left + 8 * static_cast<int64_t>(i);
    if (charLeft > state.clipBox.right || charLeft + 7 < state.clipBox.left) continue;
    const uint8_t* glyph = FontGlyph(static_cast<uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) PlotAbs(charLeft + column, top + row, state.colour);
      }
    }
  }
  Changed();
}

void ClearViewPort() {
  Box area = Intersect(state.viewPort, FullScreen);
  if (area.Empty()) return;
  for (int64_t y = area.top; y <= area.bottom; ++y) {
    std::memset(&screenPixels[y * ScreenWidth + area.left], 0,
                static_cast<size_t>(area.right - area.left + 1));
  }
  Touch(area);
  Changed();
}

void ClearDevice() {
  std::memset(screenPixels, 0, sizeof screenPixels);
  state.viewPort = FullScreen;
  state.clip = true;
  state.clipBox = FullScreen;
  Touch(FullScreen);
  Changed();
}

namespace {

// The ordered, absolute rectangle of an image and its spans, limited to what the header holds.
struct ImageRect {
  int64_t left, top, width, height;
};

ImageRect MakeImageRect(int left, int top, int right, int bottom) {
  int64_t x1 = std::min(left, right), x2 = std::max(left, right);
  int64_t y1 = std::min(top, bottom), y2 = std::max(top, bottom);
  return {AbsX(x1), AbsY(y1), std::min(x2 - x1 + 1, MaxImageSpan),
          std::min(y2 - y1 + 1, MaxImageSpan)};
}

}  // namespace

size_t ImageSize(int left, int top, int right, int bottom) {
  ImageRect rect = MakeImageRect(left, top, right, bottom);
  return ImageHeaderBytes + static_cast<size_t>(rect.width * rect.height);
}

void GetImage(int left, int top, int right, int bottom, std::vector<uint8_t>& image) {
  ImageRect rect = MakeImageRect(left, top, right, bottom);
  image.assign(ImageHeaderBytes + static_cast<size_t>(rect.width * rect.height), 0);
  image[0] = static_cast<uint8_t>(rect.width & 0xFF);
  image[1] = static_cast<uint8_t>(rect.width >> 8);
  image[2] = static_cast<uint8_t>(rect.height & 0xFF);
  image[3] = static_cast<uint8_t>(rect.height >> 8);
  Box inside = Intersect({rect.left, rect.top, rect.left + rect.width - 1,
                          rect.top + rect.height - 1}, FullScreen);
  for (int64_t y = inside.top; y <= inside.bottom; ++y) {
    for (int64_t x = inside.left; x <= inside.right; ++x) {
      size_t at = ImageHeaderBytes + static_cast<size_t>((y - rect.top) * rect.width + x - rect.left);
      image[at] = screenPixels[y * ScreenWidth + x];
    }
  }
}

void PutImage(int left, int top, const std::vector<uint8_t>& image) {
  if (image.size() < ImageHeaderBytes) return;
  int64_t width = image[0] | (image[1] << 8), height = image[2] | (image[3] << 8);
  // A short buffer gives only the rows it holds whole.
  if (width > 0) {
    height = std::min<int64_t>(height, static_cast<int64_t>(image.size() - ImageHeaderBytes) / width);
  }
  int64_t x0 = AbsX(left), y0 = AbsY(top);
  Box inside = Intersect({x0, y0, x0 + width - 1, y0 + height - 1}, FullScreen);
  for (int64_t y = inside.top; y <= inside.bottom; ++y) {
    for (int64_t x = inside.left; x <= inside.right; ++x) {
      uint8_t pixel = image[ImageHeaderBytes + static_cast<size_t>((y - y0) * width + x - x0)];
      SetAbs(x, y, pixel & MaxColour);
    }
  }
  Changed();
}

void ResetScreen() {
  state = DrawState{};
  std::copy(std::begin(DefaultPalette), std::end(DefaultPalette), screenPalette);
  ClearDevice();
}

int TakeChangedRects(ScreenRect* rects, int most) {
  int count = 0;
  bool overflow = false;
  ScreenRect bounds {ScreenWidth, ScreenHeight, -1, -1};
  for (int row = 0; row < TileRows; ++row) {
    for (int column = 0; column < TileColumns;) {
      if (!changedTiles[row][column]) {
        ++column;
        continue;
      }
      int first = column;
      while (column < TileColumns && changedTiles[row][column]) changedTiles[row][column++] = false;
      ScreenRect run {first * TileSize, row * TileSize, column * TileSize - 1, (row + 1) * TileSize - 1};
      bounds = {std::min(bounds.left, run.left), std::min(bounds.top, run.top), std::max(bounds.right, run.right),
                std::max(bounds.bottom, run.bottom)};
      // A run that meets a rectangle reaching down to this row or the one above, or lies a
      // tile beside it, joins it: a shape drawn across rows stays one rectangle.
      bool grown = false;
      for (int i = 0; i < count && !grown; ++i) {
        ScreenRect& r = rects[i];
        if (r.bottom >= run.top - 1 && run.left <= r.right + TileSize + 1 && run.right >= r.left - TileSize - 1) {
          r = {std::min(r.left, run.left), r.top, std::max(r.right, run.right), run.bottom};
          grown = true;
        }
      }
      if (grown) continue;
      if (count < most) {
        rects[count++] = run;
      } else {
        overflow = true;
      }
    }
  }
  if (overflow && most > 0) {
    rects[0] = bounds;
    return 1;
  }
  return count;
}
