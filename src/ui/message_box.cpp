/*
 * Reports a failure in one of two ways. The first is a modal red box on the graphics screen, saved
 * and restored through the toolkit's save stack around a wait for a key. The second is an error
 * stop that leaves graphics mode, prints one line and ends the program.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "host/console.h"
#include "host/exit.h"
#include "host/input.h"
#include "host/media_commands.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

void MessageBox(std::string_view text) {
  MediaCommandScope dialog(false);  // the desktop's player controls wait until it is gone
  int length = static_cast<int>(text.size());
  // The box is at least 13 characters wide so that "Press Any Key" fits. For a 5-character text, n
  // is 13, the box is 124 wide and x0 is (640 - 104) / 2 - 10 = 258, with the prompt centred at
  // 268.
  int n = std::max(length, 13);
  int x0 = (640 - 8 * n) / 2 - 10;
  // The area is saved before drawing so that RestoreArea puts back exactly what the box covered.
  SaveArea(x0, 230, 8 * n + 20, 48);
  DrawBox(x0, 230, 8 * n + 20, 48, Colour::Red, Colour::LightGrey, Colour::DarkGrey);
  DrawText((640 - 8 * length) / 2, 240, Colour::White, WithShadow, text);
  DrawText(268, 260, Colour::White, WithShadow, "Press Any Key");
  Bell();
  WaitKey();
  RestoreArea();
}

void MessageBoxLines(const std::vector<std::string>& lines) {
  MediaCommandScope dialog(false);
  constexpr int MaxChars = 76, MaxLines = 40, LinePitch = 10;
  int shown = std::min<int>(static_cast<int>(lines.size()), MaxLines);
  int n = 13;
  for (int i = 0; i < shown; ++i) n = std::max(n, std::min(static_cast<int>(lines[i].size()), MaxChars));
  int x0 = (640 - 8 * n) / 2 - 10;
  int h = 28 + shown * LinePitch;
  // The box is centred vertically near 254, clamped at the top. For 40 lines, h is 428 and y0 is
  // 40.
  int y0 = std::max(0, 254 - h / 2);
  SaveArea(x0, y0, 8 * n + 20, h);
  DrawBox(x0, y0, 8 * n + 20, h, Colour::Red, Colour::LightGrey, Colour::DarkGrey);
  for (int i = 0; i < shown; ++i) {
    std::string_view line = std::string_view(lines[i]).substr(0, MaxChars);
    DrawText(x0 + 10, y0 + 10 + i * LinePitch, Colour::White, WithShadow, line);
  }
  DrawText(268, y0 + h - 16, Colour::White, WithShadow, "Press Any Key");
  Bell();
  WaitKey();
  RestoreArea();
}

void FailureExit(const char* text) {
  CloseGraphicsMode();
  ConsoleWriteLine(text);
  ExitProgram(ExitAfterError);
}

void LowMemoryExit() { FailureExit("Low DOS Memory - I'm Sorry"); }
