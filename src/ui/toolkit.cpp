/*
 * Draws every screen. It opens graphics and sets the palette, draws bevelled boxes and shadowed
 * text, keeps a fixed stack of saved screen areas, shows a yes/no box, and waits for keys, clicks
 * and drops. Each SaveArea must be matched by one RestoreArea, innermost first, because the slots
 * work as a stack.
 */
#include "ui/toolkit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/drop.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/runtime.h"
#include "host/screen.h"
#include "ui/colours.h"

// Set by InitGraphics from the mouse driver's reset.
bool mousePresent = false;

namespace {

// The program's colours as 6-bit DAC values, by colour number.
constexpr DacColor ProgramColours[PaletteSize] = {
    {37, 37, 37}, {0, 0, 0},   {63, 63, 63}, {14, 25, 40}, {30, 30, 30}, {43, 43, 43},
    {42, 36, 31}, {63, 42, 37}, {63, 0, 0},  {0, 63, 0},   {0, 0, 63},   {63, 63, 0},
    {0, 63, 63},  {63, 0, 63}, {22, 22, 22}, {52, 52, 52},
};

// The save stack: slot images with their top-left corners; an empty image is a free slot.
struct SavedArea {
  std::vector<uint8_t> image;
  int x = 0, y = 0;
};
// SaveArea fills the lowest free slot and RestoreArea empties the highest filled one, so nested
// saves come back in reverse order.
SavedArea saveSlots[SaveSlotCount];

void SolidLine(int x1, int y1, int x2, int y2, int colour) {
  SetColor(colour);
  Line(x1, y1, x2, y2);
}

}  // namespace

void ProgramPalette() {
  for (int c = 0; c < PaletteSize; ++c) {
    SetPaletteColor(c, ProgramColours[c].red, ProgramColours[c].green, ProgramColours[c].blue);
  }
}

void InitGraphics() {
  int result = OpenGraphics();
  if (result != 0) {
    ConsoleClear();
    // Shows OpenGraphics' non-zero result, then prints the host's hint on stderr and exits.
    ConsoleWriteLine("Blad (nr: " + std::to_string(result) + ") przy otwarciu grafiki !!!");
    std::fprintf(stderr, "%s\n", HeadlessHint());
    ExitProgram(ExitAfterError);
  }
  ProgramPalette();
  // All slots start empty, so no image from an earlier session is restored.
  for (SavedArea& slot : saveSlots) slot = SavedArea();
  ClearDevice();
  mousePresent = MouseDetect();
}

void CloseGraphicsMode() { CloseGraphics(); }

void WaitKey() {
  // Each key is read and discarded until one arrives.
  while (ReadKey() == Key::None) {
  }
}

bool MouseDetect() { return MouseReset(); }
void MouseShow() { MouseCursorShow(); }
void MouseHide() { MouseCursorHide(); }

void MouseRead(int& x, int& y, int& buttons) {
  MouseGetState(x, y, buttons);
  if (buttons == 4) buttons = 3;  // the middle button alone reads like left and right together
}

void WaitKeyOrClick(int& x, int& y, int& buttons) {
  for (;;) {
    MouseRead(x, y, buttons);
    // KeyPressed leaves the key unread. WaitKeyOrButton blocks until something happens, then the
    // loop reads the state again.
    if (buttons != 0 || KeyPressed()) return;
    WaitKeyOrButton();
  }
}

bool WaitKeyClickOrDrop(int& x, int& y, int& buttons) {
  for (;;) {
    MouseRead(x, y, buttons);
    if (buttons != 0 || KeyPressed()) return false;
    // A key or click is checked first and wins over a drop waiting at the same time.
    if (DropWaiting()) return true;
    WaitKeyButtonOrDrop();
  }
}

void WaitKeyOrClick() {
  int x = 0, y = 0, buttons = 0;
  WaitKeyOrClick(x, y, buttons);
}

void DrawFrame(int x, int y, int w, int h, int light, int dark) {
  SetLineStyle(LineStyle::Solid);
  // Light on the left and top, dark on the bottom and right gives a raised edge; passing the
  // colours swapped gives a sunken one.
  SolidLine(x, y + h, x, y, light);
  SolidLine(x, y, x + w, y, light);
  SolidLine(x + 1, y + h, x + w, y + h, dark);
  SolidLine(x + w, y + h, x + w, y + 1, dark);
}

void DrawBox(int x, int y, int w, int h, int fill, int light, int dark) {
  DrawFrame(x, y, w, h, light, dark);
  SetFillStyle(FillStyle::Solid, fill);
  // The fill lies inside the frame and is skipped when there is no interior.
  if (w >= 2 && h >= 2) Bar(x + 1, y + 1, x + w - 1, y + h - 1);
}

void DrawText(int x, int y, int colour, int shadow, std::string_view text) {
  if (shadow != 0) {
    SetColor(Colour::Black);
    // The black shadow is drawn first, one pixel right and one up, and the text is drawn over it.
    OutTextXY(x + 1, y - 1, text);
  }
  SetColor(colour);
  OutTextXY(x, y, text);
}

void DrawTitledBox(int x, int y, int w, int h, int fill, int light, int dark, std::string_view title) {
  DrawBox(x, y, w, h, fill, light, dark);
  // Four ridges across the top, at 3, 6, 9 and 12 below y, each a light line over a dark one.
  for (int i = 1; i <= 4; ++i) {
    SolidLine(x + 2, y + 3 * i, x + w - 3, y + 3 * i, light);
    SolidLine(x + 3, y + 3 * i + 1, x + w - 2, y + 3 * i + 1, dark);
  }
  if (!title.empty()) {
    int t = 8 * static_cast<int>(title.size());
    // Centres the title. For " Info " (6 characters) in a box 80 wide, t is 48, c is 16, and a
    // sunken box 52 wide starts at x + 14.
    int c = (w - t) / 2;
    DrawBox(x + c - 2, y + 2, t + 4, 10, fill, dark, light);
    DrawText(x + c, y + 4, Colour::LightGrey, WithShadow, title);
  }
}

void SaveArea(int x, int y, int w, int h) {
  for (SavedArea& slot : saveSlots) {
    if (slot.image.empty()) {
      GetImage(x, y, x + w, y + h, slot.image);
      slot.x = x;
      slot.y = y;
      return;
    }
  }
  // Every slot is full.
  ExitProgram(ExitAfterError);  // an eleventh nested area: the program was never meant to get here
}

void RestoreArea() {
  // An empty stack does nothing.
  for (int i = SaveSlotCount - 1; i >= 0; --i) {
    SavedArea& slot = saveSlots[i];
    if (!slot.image.empty()) {
      PutImage(slot.x, slot.y, slot.image);
      slot = SavedArea();
      return;
    }
  }
}

bool AskSystemRequest(std::string_view question) {
  int n = static_cast<int>(question.size());
  int bx = (640 - 8 * n) / 2 - 10;
  DrawTitledBox(bx, 230, 8 * n + 20, 40, Colour::Red, Colour::LightGrey, Colour::DarkGrey, " System request ");
  DrawText(bx + 10, 254, Colour::White, WithShadow, question);
  Bell();
  for (;;) {
    uint8_t key = ReadKey();
    if (key == 'y' || key == 'Y') return true;
    // Esc counts as no; every other key is ignored.
    if (key == 'n' || key == 'N' || key == Key::Esc) return false;
  }
}
