#include "ui/message_box.h"

#include <algorithm>

#include "host/input.h"
#include "ui/toolkit.h"

void MessageBox(std::string_view text) {
  int length = static_cast<int>(text.size());
  int n = std::max(length, 13);
  int x0 = (640 - 8 * n) / 2 - 10;
  SaveArea(x0, 230, 8 * n + 20, 48);
  DrawBox(x0, 230, 8 * n + 20, 48, 8, 15, 14);
  DrawText((640 - 8 * length) / 2, 240, 2, 1, text);
  DrawText(268, 260, 2, 1, "Press Any Key");
  Bell();
  WaitKey();
  RestoreArea();
}
