#include "ui/message_box.h"

#include <algorithm>

#include "host/console.h"
#include "host/exit.h"
#include "host/input.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

void MessageBox(std::string_view text) {
  int length = static_cast<int>(text.size());
  int n = std::max(length, 13);
  int x0 = (640 - 8 * n) / 2 - 10;
  SaveArea(x0, 230, 8 * n + 20, 48);
  DrawBox(x0, 230, 8 * n + 20, 48, Colour::Red, Colour::LightGrey, Colour::DarkGrey);
  DrawText((640 - 8 * length) / 2, 240, Colour::White, WithShadow, text);
  DrawText(268, 260, Colour::White, WithShadow, "Press Any Key");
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
