/*
 * Draws the list editor's screen from the first playlist and the layout constants. DrawListScreen
 * paints the title line and every slot's box and number. DrawRowTexts fills in a slot's text and
 * time only when the slot holds a track. MarkTrackRow draws those texts again over the existing
 * box, adding the title bar for White, while RedrawTrackRow erases the text area first, for a row
 * whose content changed. Each drawing call is wrapped in MouseHide and MouseShow, so the cursor is
 * never drawn over.
 */
#include "list_editor/list_editor.h"

#include <cstdio>

#include "host/charset.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "list_editor/list_layout.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "wav/track_time.h"

namespace {

constexpr size_t RowTextChars = 25;
// The list's file name ends before "TT : ", the title fits in its bar.
constexpr size_t ListNameChars = (TotalTimeX - ListNameX - 4) / 8;
// Both widths allow 8 pixels per character after a 4-pixel inset: (542 - 4) / 8 = 67 for the title
// bar, (520 - 90 - 4) / 8 = 53 for the list name.
constexpr size_t TitleBarChars = (TitleBarWidth - 4) / 8;

constexpr const char* HelpLines[] = {
    "Up, Down         Next, Prev",
    "Insert           Add Track",
    "Delete           Delete Track",
    "F2               Save Playlist",
    "Shift - F2       Save Playlist As...",
    "F3               Add All Tracks From Path",
    "F6               Move Track",
    "F7               Exchange Playlists (First/Second)",
    "F8               Move Track To Second Playlist",
    "F9               Exchange Names (Filename/Title)",
    "Space            Edit Track Title",
    "Enter            Play GF1",
    "Alt-P            Print Playlist To File",
    "Esc              Exit with current track",
};

// The end of a text that is too long stays visible, as for a long path.
std::string LastCharacters(const std::string& shown, size_t count) {
  // With count 25, a 30-character text keeps its last 25 characters (from index 5); a text of 25
  // or fewer is returned whole.
  return shown.size() > count ? shown.substr(shown.size() - count) : shown;
}

void DrawRowTexts(int i, int colour) {
  const RowPlace row = RowOf(i);
  // Empty slots and out-of-range indices draw nothing, so rows past the playlist's count keep only
  // their box and number.
  if (i < 1 || i > firstPlaylist.count) return;
  const Track& track = firstPlaylist.tracks[i];
  DrawText(row.x0 + RowTextDx, row.y + RowTextDy, colour, WithShadow, TrackRowText(track));
  DrawText(row.x0 + RowTimeDx, row.y + RowTextDy, colour, WithShadow, FormatTrackTime(track.time));
}

void DrawTitleBar(const Track& track) {
  DrawBox(TitleBarX, TitleBarY, TitleBarWidth, TitleBarHeight, Colour::Grey, Colour::DarkGrey, Colour::LightGrey);
  DrawText(TitleBarX + 4, TitleBarY + 4, Colour::White, WithShadow,
           ScreenText(track.title).substr(0, TitleBarChars));
}

}  // namespace

std::string TrackRowText(const Track& track) {
  if (showTitles) {
    std::string title = ScreenText(track.title);
    // A 30-character title shows its first 25 characters plus ">", 26 in all, while a long file
    // name loses its front instead.
    return title.size() > RowTextChars ? title.substr(0, RowTextChars) + ">" : title;
  }
  return LastCharacters(ScreenText(track.name), RowTextChars);
}

void DrawListScreen() {
  MouseHide();
  ClearDevice();
  DrawText(4, 6, Colour::Yellow, WithShadow, "Playlist : ");
  DrawText(ListNameX, 6, Colour::Green, WithShadow, LastCharacters(ScreenText(ListFileName), ListNameChars));
  DrawText(TotalTimeX, 6, Colour::Yellow, WithShadow, "TT : " + PlaylistTotalTime());
  DrawText(4, 18, Colour::White, WithShadow, "F1 - help");
  for (int i = 1; i <= PlaylistSlots; ++i) {
    const RowPlace row = RowOf(i);
    DrawBox(row.x0, row.y, RowWidth, RowHeight, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
    char number[8];
    // %02d keeps numbers below 10 two digits wide, as "07.", so every row's text starts at the
    // same place.
    std::snprintf(number, sizeof number, "%02d.", i);
    DrawText(row.x0 + 4, row.y + RowTextDy, Colour::White, WithShadow, number);
    DrawRowTexts(i, Colour::Yellow);
  }
  MouseShow();
}

void MarkTrackRow(int i, int colour) {
  MouseHide();
  DrawRowTexts(i, colour);
  // Only a slot that holds a track gets the title bar, so marking an empty slot leaves the bar as
  // it was.
  if (colour == Colour::White && i >= 1 && i <= firstPlaylist.count) DrawTitleBar(firstPlaylist.tracks[i]);
  MouseShow();
}

void RedrawTrackRow(int i, int colour) {
  MouseHide();
  const RowPlace row = RowOf(i);
  // The erase starts 30 pixels into the row, sparing the number drawn at x0 + 4, and stays inside
  // the row's 319-pixel box.
  DrawBox(row.x0 + 30, row.y + 1, 287, 11, Colour::Grey, Colour::Grey, Colour::Grey);
  DrawRowTexts(i, colour);
  MouseShow();
}

void ShowListHelp() {
  MouseHide();
  DrawTitledBox(116, 100, 414, 195, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, " HELP ");
  DrawText(124, 120, Colour::White, WithShadow, "KORA List Editor ver. 1.0");
  DrawText(124, 140, Colour::White, WithShadow, "Keys :");
  int y = 150;
  for (const char* line : HelpLines) {
    DrawText(124, y, Colour::White, WithShadow, line);
    y += 10;
  }
  MouseShow();
  // The key that ended the wait is still waiting to be read, which is why the next line can take
  // it.
  WaitKeyOrClick();
  // The whole key closes the box: an extended key's scan code would otherwise reach the
  // editor as a key of its own.
  if (KeyPressed() && ReadKey() == Key::Extended) ReadKey();
}
