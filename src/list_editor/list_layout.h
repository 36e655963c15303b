// Where the list editor's screen puts things; drawing and mouse clicks both go by these.
#pragma once

// Two columns of 32 rows, slot 1 at the top of the left one, slot 33 of the right one.
constexpr int RowsPerColumn = 32;
constexpr int ColumnWidth = 320;
constexpr int RowsTop = 30;
constexpr int RowPitch = 14;
constexpr int RowWidth = 319, RowHeight = 13;
constexpr int RowTextDx = 32, RowTimeDx = 250, RowTextDy = 3;

// A click below this line points at a row: slot (y - 16) div 14, in the right column
// plus 32.
constexpr int ClickRowsBelow = 30;
constexpr int ClickRowOffset = 16;

// The title line.
constexpr int ListNameX = 90;
constexpr int TotalTimeX = 520;
constexpr int TitleBarX = 96, TitleBarY = 14, TitleBarWidth = 542, TitleBarHeight = 14;

struct RowPlace {
  int x0, y;
};

constexpr RowPlace RowOf(int slot) {
  return {ColumnWidth * ((slot - 1) / RowsPerColumn), RowsTop + RowPitch * ((slot - 1) % RowsPerColumn)};
}

// The slot a click points at, or 0 for a click above the rows.
constexpr int SlotAt(int x, int y) {
  if (y <= ClickRowsBelow) return 0;
  return (y - ClickRowOffset) / RowPitch + (x >= ColumnWidth ? RowsPerColumn : 0);
}
