// Draws KORA's application icon at 48, 128 and 256 pixels with the program's own screen
// primitives, palette and font, and writes each as DIR/NxN/apps/kora.png (the hicolor
// theme's layout):
//   make_icons DIR
// The icon is the program in small: a bevelled box with the title strip, the waveform view
// (left channel red, right green, the yellow zero line) and a bar of the control panel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/files.h"
#include "host/png.h"
#include "host/screen.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// Where a title is drawn at the font's own size before it is enlarged into the icon.
constexpr int ScratchX = 400, ScratchY = 400;

// Text drawn with its shadow at the font's size, then copied scale times larger to (x, y).
void BigText(int x, int y, int scale, int background, const char* text) {
  const int width = 8 * static_cast<int>(std::char_traits<char>::length(text)) + 1, height = 9;
  SetFillStyle(FillStyle::Solid, background);
  Bar(ScratchX, ScratchY, ScratchX + width, ScratchY + height);
  DrawText(ScratchX, ScratchY + 1, Colour::White, WithShadow, text);
  for (int row = 0; row <= height; ++row) {
    for (int column = 0; column <= width; ++column) {
      int colour = GetPixel(ScratchX + column, ScratchY + row);
      SetFillStyle(FillStyle::Solid, colour);
      Bar(x + column * scale, y + row * scale, x + (column + 1) * scale - 1, y + (row + 1) * scale - 1);
    }
  }
  SetFillStyle(FillStyle::Solid, Colour::Grey);
  Bar(ScratchX, ScratchY, ScratchX + width, ScratchY + height);
}

// One channel of a decaying chord, as the waveform view draws a block.
int WaveY(double t, double phase, int zeroY, int amplitude) {
  double decay = std::exp(-2.2 * t);
  double value = std::sin(2 * Pi * (5.0 * t + phase)) * 0.7 + std::sin(2 * Pi * (13.0 * t + phase)) * 0.3;
  return zeroY - static_cast<int>(std::lround(value * decay * amplitude));
}

void DrawIcon(int size) {
  ClearDevice();
  const int edge = size - 1;
  const int bevel = std::max(1, size / 64);
  for (int i = 0; i < bevel; ++i) {
    DrawBox(i, i, edge - 2 * i, edge - 2 * i, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
  }
  const int margin = bevel + std::max(1, size / 32);
  const int scale = std::max(1, size / 64);
  // The title strip.
  const int stripTop = margin, stripBottom = margin + 10 * scale + 2 * scale;
  SetFillStyle(FillStyle::Solid, Colour::DarkBlue);
  Bar(margin, stripTop, edge - margin, stripBottom);
  const int textWidth = (8 * 4 + 1) * scale;
  BigText((size - textWidth) / 2, stripTop + scale, scale, Colour::DarkBlue, "KORA");
  // The control panel's bar at the foot: a sunken frame, its filled part dark blue.
  const int barHeight = std::max(4, size / 10);
  const int barBottom = edge - margin, barTop = barBottom - barHeight;
  DrawBox(margin, barTop, edge - 2 * margin, barHeight, Colour::Silver, Colour::DarkGrey, Colour::LightGrey);
  SetFillStyle(FillStyle::Solid, Colour::DarkBlue);
  Bar(margin + 1, barTop + 1, margin + (edge - 2 * margin) * 5 / 8, barBottom - 1);
  // The waveform view between them, framed in white.
  const int viewTop = stripBottom + margin, viewBottom = barTop - margin;
  const int viewLeft = margin, viewRight = edge - margin;
  SetColor(Colour::White);
  Rectangle(viewLeft, viewTop, viewRight, viewBottom);
  const int zeroY = (viewTop + viewBottom) / 2;
  const int amplitude = (viewBottom - viewTop) / 2 - 2;
  SetColor(Colour::Yellow);
  Line(viewLeft + 1, zeroY, viewRight - 1, zeroY);
  const int span = viewRight - viewLeft - 2;
  for (int channel = 0; channel < 2; ++channel) {
    SetColor(channel == 0 ? Colour::Red : Colour::Green);
    double phase = channel == 0 ? 0.0 : 0.18;
    for (int i = 1; i < span; ++i) {
      double t0 = static_cast<double>(i - 1) / span, t1 = static_cast<double>(i) / span;
      Line(viewLeft + i, WaveY(t0, phase, zeroY, amplitude), viewLeft + 1 + i, WaveY(t1, phase, zeroY, amplitude));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons DIR\n");
    return 2;
  }
  ResetScreen();
  ProgramPalette();
  for (int size : {48, 128, 256}) {
    DrawIcon(size);
    std::string dir = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    if (!MakeDirectories(dir) || !SaveScreenArea(dir + "/kora.png", 0, 0, size - 1, size - 1)) {
      std::fprintf(stderr, "make_icons: cannot write %s/kora.png\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
