// The level meters: the needle table, the needles and the bars, the scale beside the bars,
// and the measurement of the card's output level from its memory.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "config/settings.h"
#include "gf1/gf1.h"
#include "host/input.h"
#include "host/screen.h"
#include "panel/card_memory.h"
#include "panel/panel.h"
#include "panel/panel_layout.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

using namespace PanelOrigin;

namespace {

constexpr int NeedleLength = 30;
constexpr int LowestLevel = -1, HighestLevel = 128;
constexpr int MaxIteration = 255;  // VI is a byte; its item keeps it within 0..200

// Levels -1..128 at [level + 1]: level 0 points 27 degrees above the left horizontal,
// level 63 straight up, 126..128 27 degrees above the right horizontal.
const std::array<NeedleOffset, 130> NeedleTable = [] {
  std::array<NeedleOffset, 130> table {};
  auto at = [&](int level) -> NeedleOffset& { return table[level + 1]; };
  for (int k = 0; k <= 62; ++k) {
    double a = (27 + k) * std::numbers::pi / 180.0;
    at(k) = {static_cast<int16_t>(-std::nearbyint(NeedleLength * std::cos(a))),
             static_cast<int16_t>(-std::nearbyint(NeedleLength * std::sin(a)))};
  }
  at(63) = {0, -NeedleLength};
  for (int k = 64; k <= 127; ++k) at(k) = {static_cast<int16_t>(-at(126 - k).dx), at(126 - k).dy};
  at(-1) = at(0);
  at(128) = at(127);
  return table;
}();

void SolidBar(int left, int top, int right, int bottom, int colour) {
  SetFillStyle(FillStyle::Solid, colour);
  Bar(left, top, right, bottom);
}

// The magnitude of a sample's high byte, 0..128.
int ByteLevel(uint8_t byte) { return byte < 128 ? byte : 256 - byte; }

// The loudest high byte in the window from `a`: every second sample over 2 x VI samples,
// or the current one alone with VI below 2.
uint8_t LoudestByte(uint32_t a, int vi) {
  if (vi < 2) return Gf1Peek(a);
  uint8_t bytes[MaxIteration];
  Gf1PeekMany(a + 4, 4, vi, bytes);
  uint8_t loudest = 0;
  for (int i = 0; i < vi; ++i) {
    if (std::abs(bytes[i] - 128) <= std::abs(loudest - 128)) loudest = bytes[i];
  }
  return loudest;
}

// Peak hold: a louder level is taken at once, a quieter one lets the shown level fall by one.
int HoldPeak(int16_t& held, int level) {
  if (level > held) {
    held = static_cast<int16_t>(level);
  } else {
    held = static_cast<int16_t>(held - 1);
  }
  return held;
}

}  // namespace

NeedleOffset NeedleTip(int level) {
  if (level < LowestLevel) level = LowestLevel;
  if (level > HighestLevel) level = HighestLevel;
  return NeedleTable[level + 1];
}

void DrawLevelBar(int x, int y, int level) {
  SolidBar(x, y, x + 4, y + 130 - level, Colour::Silver);
  if (level < 64) {
    SolidBar(x, y + 130 - level, x + 4, y + 130, Colour::Green);
    return;
  }
  SolidBar(x, y + 66, x + 4, y + 130, Colour::Green);
  if (level < 102) {
    SolidBar(x, y + 130 - level, x + 4, y + 66, Colour::Yellow);
  } else {
    SolidBar(x, y + 28, x + 4, y + 66, Colour::Yellow);
    SolidBar(x, y + 130 - level, x + 4, y + 28, Colour::Red);
  }
}

// Row k of a bar (0 at the top, 130 at its foot) showing a level L is lit from k = 130 - L
// down, level -1 lighting what level 0 does, and a lit row has its zone's colour whatever
// the level: a bar that moves between two levels changes only the rows between them. Level
// -1 also paints the row below the foot, as the full drawing does.
void DrawLevelBarChange(int x, int y, int from, int to) {
  if (to == -1) SolidBar(x, y + 131, x + 4, y + 131, Colour::Green);
  int lowest = std::max(std::min(from, to), 0), highest = std::max(std::max(from, to), 0);
  auto rowColour = [lit = 130 - std::max(to, 0)](int k) {
    if (k < lit) return static_cast<int>(Colour::Silver);
    return static_cast<int>(k <= 28 ? Colour::Red : k <= 66 ? Colour::Yellow : Colour::Green);
  };
  int last = 129 - lowest;
  for (int k = 130 - highest; k <= last;) {
    int colour = rowColour(k), end = k;
    while (end < last && rowColour(end + 1) == colour) ++end;
    SolidBar(x, y + k, x + 4, y + end, colour);
    k = end + 1;
  }
}

void DrawIdxCount() {
  DrawBox(IdxCount.x, IdxCount.y, IdxCount.w, IdxCount.h, Colour::Grey, Colour::DarkGrey, Colour::LightGrey);
}

void DrawLevelScale() {
  DrawTitledBox(IdxBox.x, IdxBox.y, IdxBox.w, IdxBox.h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, " Idx ");
  DrawIdxCount();
  DrawTitledBox(LevelBox.x, LevelBox.y, LevelBox.w, LevelBox.h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey,
                " [-dB] ");
  DrawLevelBar(LeftBarX, BarMeterY, -1);
  DrawLevelBar(RightBarX, BarMeterY, -1);
  // Ticks at -0, -2, -4, -6, -10 and -20 dB of the bars' full scale.
  SetLineStyle(LineStyle::Solid);
  SetColor(Colour::White);
  for (int y : {300, 326, 347, 364, 388, 415}) {
    for (int x : {563, 575, 613, 625}) Line(x, y, x + 2, y);
  }
  struct Label {
    int x, y;
    const char* text;
  };
  for (Label l : {Label {592, 297, "0"}, {592, 323, "2"}, {592, 344, "4"}, {592, 361, "6"}, {588, 385, "10"},
                  {588, 412, "20"}, {568, 440, "L"}, {617, 440, "R"}}) {
    DrawText(l.x, l.y, Colour::White, WithShadow, l.text);
  }
}

// Needles are drawn without hiding the cursor; over the left meter the cursor is hidden
// until the pointer leaves (Mouse shows it again).
void Panel::DrawNeedle(int meter, int level) {
  int px = N.x + RightNeedleOffset * meter;
  if (meter == 0 && cursorShown) {
    int x = 0, y = 0;
    MouseGetPosition(x, y);
    if (NeedleCursorZone.Contains(x, y)) {
      MouseHide();
      cursorShown = false;
    }
  }
  NeedleOffset tip = NeedleTip(level);
  Point newTip {px + tip.dx, N.y + tip.dy};
  SetLineStyle(LineStyle::Solid);
  // A needle that stays where it is drawn is left alone.
  if (newTip.x == needleTip[meter].x && newTip.y == needleTip[meter].y) {
    SetColor(Colour::Black);
    return;
  }
  SetColor(Colour::Silver);
  Line(needleTip[meter].x, needleTip[meter].y, px, N.y);
  needleTip[meter] = newTip;
  SetColor(Colour::Black);
  Line(needleTip[meter].x, needleTip[meter].y, px, N.y);
}

void Panel::MeasureLevels() {
  constexpr uint32_t LeftAreaWindowEnd = 0x1FBFF;
  int vi = settings.VI;
  uint32_t a = Gf1GetPosition(0) + 1;  // the high byte of the sample voice 0 plays
  if (a > LeftAreaWindowEnd) a -= 4 * static_cast<uint32_t>(vi);
  int left = HoldPeak(memory.levelLeft, ByteLevel(LoudestByte(a, vi)));
  ShowBarLevel(0, left);
  DrawNeedle(0, left);
  int right = HoldPeak(memory.levelRight, ByteLevel(LoudestByte(a + CardMemory::RightArea, vi)));
  ShowBarLevel(1, right);
  DrawNeedle(1, right);
}

void Panel::ShowBarLevel(int meter, int level) {
  int x = meter == 0 ? LeftBarX : RightBarX;
  if (barLevel[meter] == UnknownLevel) {
    DrawLevelBar(x, BarMeterY, level);
  } else {
    DrawLevelBarChange(x, BarMeterY, barLevel[meter], level);
  }
  barLevel[meter] = level;
}

void Panel::ClearBars() {
  DrawLevelBar(LeftBarX, BarMeterY, -1);
  DrawLevelBar(RightBarX, BarMeterY, -1);
  barLevel[0] = barLevel[1] = -1;
}
