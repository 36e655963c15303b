/*
 * Turns a PNG screenshot into palette indices. Regions are then judged in one of two ways: by
 * drawing the expected text with the program's own toolkit into its screen buffer and comparing
 * pixel for pixel, or by probing a few fixed pixels. The text checks share the toolkit's global
 * screen and reset it on every call. Every check needs a shot whose load succeeded. The box and
 * digit checks also assume the fixed geometry of a 640-pixel-wide screen.
 */
#include "support/shot_check.h"

#include <algorithm>
#include <cstring>

#include "host/png.h"
#include "host/screen.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

Shot LoadShot(const std::string& path) {
  Shot shot;
  std::vector<uint8_t> rgb;
  if (!LoadPngRgb(path, shot.width, shot.height, rgb)) return shot;
  // ProgramPalette fills screenPalette, and the RGB lookup table below is built from it.
  ProgramPalette();
  uint32_t paletteRgb[PaletteSize];
  for (int c = 0; c < PaletteSize; ++c) {
    const DacColor& d = screenPalette[c];
    // DAC components run from 0 to 63 and are widened to 0..255: 63 gives 255 and 32 gives 129.
    paletteRgb[c] = static_cast<uint32_t>(d.red * 255 / 63) << 16 | static_cast<uint32_t>(d.green * 255 / 63) << 8 |
                    static_cast<uint32_t>(d.blue * 255 / 63);
  }
  // A failed PNG load has already returned with loaded false and no colours.
  shot.colour.assign(static_cast<size_t>(shot.width) * shot.height, -1);
  // Neighbouring pixels mostly share a colour: try the last one first.
  uint32_t lastRgb = ~0u;
  int lastColour = -1;
  for (size_t i = 0; i < shot.colour.size(); ++i) {
    uint32_t pixel = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    // Only a change of RGB value starts the linear search over the palette; a pixel that matches
    // no entry keeps -1.
    if (pixel != lastRgb) {
      lastRgb = pixel;
      lastColour = -1;
      for (int c = 0; c < PaletteSize && lastColour < 0; ++c) {
        if (paletteRgb[c] == pixel) lastColour = c;
      }
    }
    shot.colour[i] = lastColour;
  }
  shot.loaded = true;
  return shot;
}

bool ShotShowsText(const Shot& shot, int x, int y, int colour, bool shadow, const std::string& text,
                   int background) {
  if (!shot.loaded) return false;
  int right = std::min(x + 8 * static_cast<int>(text.size()), ScreenWidth - 1);
  int top = std::max(y - 1, 0), bottom = std::min(y + 7, ScreenHeight - 1);
  // The expected text is drawn into the program's own screen buffer over a bar of the background
  // colour. The bar spans from one row above the glyphs to seven rows below, so the shadow and
  // background must match as well.
  ResetScreen();
  SetFillStyle(FillStyle::Solid, background);
  Bar(x, top, right, bottom);
  DrawText(x, y, colour, shadow ? WithShadow : NoShadow, text);
  for (int py = top; py <= bottom; ++py) {
    for (int px = x; px <= right; ++px) {
      if (shot.At(px, py) != screenPixels[py * ScreenWidth + px]) return false;
    }
  }
  return true;
}

int CountColour(const Shot& shot, int left, int top, int right, int bottom, int colour) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) count += shot.At(x, y) == colour;
  }
  return count;
}

bool ShotShowsMessageBox(const Shot& shot, const std::string& text) {
  if (!shot.loaded) return false;
  int n = std::max<int>(static_cast<int>(text.size()), 13);
  // The box is at least 13 cells wide, the length of "Press Any Key". For "Hi", n is 13, x0 = (640
  // - 104) / 2 - 10 = 258 and x1 = 382.
  int x0 = (640 - 8 * n) / 2 - 10, x1 = x0 + 8 * n + 20;
  // At row 235 the left and right frame edges must be light and dark grey. The pixel just past the
  // right edge must not be red, which rules out a wider red box.
  return shot.At(x0, 235) == Colour::LightGrey && shot.At(x1, 235) == Colour::DarkGrey &&
         shot.At(x1 + 1, 235) != Colour::Red &&
         ShotShowsMessageText(shot, text) && ShotShowsText(shot, 268, 260, Colour::White, true, "Press Any Key", Colour::Red);
}

bool ShotShowsMessageText(const Shot& shot, const std::string& text) {
  return ShotShowsText(shot, (640 - 8 * static_cast<int>(text.size())) / 2, 240, Colour::White, true, text, Colour::Red);
}

bool ShotShowsTrackIndex(const Shot& shot, const std::string& indexOfCount) {
  return ShotShowsText(shot, 560, 124, Colour::White, true, indexOfCount);
}

bool ShotShowsRequest(const Shot& shot, const std::string& question) {
  if (!shot.loaded) return false;
  // The request box starts ten pixels left of its centred question, as the message box does.
  int bx = (640 - 8 * static_cast<int>(question.size())) / 2 - 10;
  return shot.At(bx, 230) == Colour::LightGrey &&
         ShotShowsText(shot, bx + 10, 254, Colour::White, true, question, Colour::Red);
}

char ReadSegmentDigit(const Shot& shot, int x, int y) {
  if (!shot.loaded) return '?';
  // A pixel inside each segment: top, upper left, upper right, middle, lower left, lower
  // right, bottom.
  const int at[7][2] = {{4, 0}, {0, 5}, {9, 5}, {4, 10}, {0, 15}, {9, 15}, {4, 21}};
  int lit = 0;
  for (int s = 0; s < 7; ++s) {
    int colour = shot.At(x + at[s][0], y + at[s][1]);
    if (colour == Colour::Green) {
      // Bit s stands for segment s in the order of at. For example, '1' is 0b0100100, which lights
      // bits 2 and 5, the two right-hand segments.
      lit |= 1 << s;
    } else if (colour != Colour::Silver) {
      return '?';
    }
  }
  // The usual seven-segment digits, by their lit segments.
  const int digits[10] = {0b1110111, 0b0100100, 0b1011101, 0b1101101, 0b0101110,
                          0b1101011, 0b1111011, 0b0100101, 0b1111111, 0b1101111};
  if (lit == 0) return ' ';
  for (int d = 0; d < 10; ++d) {
    if (digits[d] == lit) return static_cast<char>('0' + d);
  }
  return '?';
}
