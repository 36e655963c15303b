#include "core/main_loop.h"

#include "config/config_file.h"
#include "core/help.h"
#include "core/main_view.h"
#include "core/search.h"
#include "core/track_load.h"
#include "host/input.h"
#include "playlist/playlist.h"
#include "ui/toolkit.h"
#include "wav/track.h"

uint8_t mainKey = 0;

namespace {

constexpr uint8_t KeyNone = 255;  // a click outside the buttons
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEsc = 27;
constexpr uint8_t KeyPlus = '+';
constexpr uint8_t KeyMinus = '-';

enum Scan : uint8_t {
  ScanAltP = 25,
  ScanF1 = 59, ScanF2 = 60, ScanF3 = 61, ScanF4 = 62, ScanF5 = 63, ScanF7 = 65, ScanF9 = 67,
  ScanF10 = 68,
  ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77, ScanEnd = 79,
  ScanDown = 80, ScanPgDn = 81, ScanCtrlLeft = 115, ScanCtrlRight = 116,
};

// The button row beside the view: PLAY, LIST, HELP, EXIT.
constexpr int ButtonRowLeft = 556, ButtonRowRight = 632;
constexpr int ButtonRowTop = 160, ButtonRowBottom = 215;

// A button held down is a new click on every pass of the loop; between two such passes
// the loop lets this much time go by, about what one redraw took on the machines the
// program was made for, so a held button repeats at a steady pace instead of spinning.
constexpr int HeldButtonPaceMs = 40;

struct LoopInput {
  uint8_t key = 0;
  uint8_t extended = 0;
  bool fromMouse = false;
};

void Draw() { DrawWaveView(Zoom); }

// The key of a click, and for LIST and HELP the extended code it stands for.
void ClickToKey(int x, int y, LoopInput& in) {
  in.key = KeyNone;
  if (x == 0 && y == 0) {
    in.key = KeyEsc;
  } else if (x >= ButtonRowLeft && x <= ButtonRowRight && y >= ButtonRowTop && y <= ButtonRowBottom) {
    switch ((y - ButtonRowTop) / ButtonPitch) {
      case 0: in.key = KeyEnter; break;
      case 1: in.key = 0; in.extended = ScanAltP; break;
      case 2: in.key = 0; in.extended = ScanF1; break;
      default: in.key = KeyEsc; break;
    }
  }
}

// A second look right after a read that saw a button: a click reads as pressed once, a
// button held down stays pressed.
bool ButtonStillDown() {
  int x = 0, y = 0, buttons = 0;
  MouseRead(x, y, buttons);
  return buttons != 0;
}

// heldBefore: the last pass ran on a mouse button, which may still be down.
LoopInput GetInput(bool heldBefore) {
  LoopInput in;
  if (PendingKey.set) {
    PendingKey.set = false;
    in.key = PendingKey.code;
  } else {
    int x = 0, y = 0, buttons = 0;
    for (;;) {
      MouseRead(x, y, buttons);
      if (buttons != 0 && heldBefore && ButtonStillDown()) Delay(HeldButtonPaceMs);
      if (buttons != 0 || KeyPressed()) break;
      WaitKeyOrButton();
    }
    if (KeyPressed()) {
      in.key = ReadKey();
    } else {
      in.fromMouse = true;
      ClickToKey(x, y, in);
    }
  }
  if (in.key == 0 && !in.fromMouse) in.extended = ReadKey();
  return in;
}

// A move that would leave the track is refused whole; the view keeps the old block.
void MoveCursor(int64_t step) {
  int64_t target = static_cast<int64_t>(CurrentTrack.position) + step;
  if (target >= 0 && target <= CurrentTrack.lastBlock && ReadBlock(static_cast<int32_t>(target))) {
    CurrentTrack.position = static_cast<int32_t>(target);
  }
  Draw();
}

void GoTo(int32_t position) {
  CurrentTrack.position = position;
  ReadBlock(position);
  Draw();
}

// direction: where to look on when the entry's file has gone.
void ReloadAt(int index, int8_t direction) {
  CurrentTrack.file.Close();
  CurrentTrack.index = static_cast<uint8_t>(index);
  LoadTrack(true, direction);
}

void ExchangeLists() {
  if (secondPlaylist.count == 0) return;
  CurrentTrack.file.Close();
  ExchangePlaylists();
  CurrentTrack.index = 1;
  LoadTrack(true);
  GoTo(CurrentTrack.position);
}

void AskAndSearchLevel() {
  MouseHide();
  SearchLevel(AskLevel());
  MouseShow();
  GoTo(CurrentTrack.position);
}

void ExtendedAction(uint8_t code) {
  const int64_t rate = CurrentTrack.info.rate;
  const int index = CurrentTrack.index;
  switch (code) {
    case ScanRight: MoveCursor(1); break;
    case ScanLeft: MoveCursor(-1); break;
    case ScanUp: MoveCursor(rate / BlockFrames); break;
    case ScanDown: MoveCursor(-(rate / BlockFrames)); break;
    case ScanCtrlRight: MoveCursor(rate * 10 / BlockFrames); break;
    case ScanCtrlLeft: MoveCursor(-(rate * 10 / BlockFrames)); break;
    case ScanHome: GoTo(0); break;
    case ScanEnd: GoTo(static_cast<int32_t>(CurrentTrack.lastBlock)); break;
    case ScanF1:
      ShowHelp();
      Draw();
      break;
    case ScanF2: SaveConfig(); break;
    case ScanF4:
      SearchMaxPeak();
      GoTo(CurrentTrack.position);
      break;
    case ScanF5: AskAndSearchLevel(); break;
    case ScanF7: ExchangeLists(); break;
    case ScanF9:
      ShowTitles = ShowTitles ? 0 : 1;
      DrawTitleBar();
      break;
    // PgUp and PgDn reload even when the index stays, which puts the cursor back to the start.
    case ScanPgUp: ReloadAt(index < firstPlaylist.count ? index + 1 : index, +1); break;
    case ScanPgDn: ReloadAt(index >= 2 ? index - 1 : index, -1); break;
    // F3 (filter display), F10 (rendering) and Alt-P/LIST (list editor) join here with
    // their screens: each ends with MainScreen, ReadBlock at the cursor and a redraw.
    case ScanF3:
    case ScanF10:
    case ScanAltP:
    default: break;
  }
}

void RunAction(const LoopInput& in) {
  switch (in.key) {
    case 0: ExtendedAction(in.extended); break;
    case KeyPlus:
      if (Zoom < MaxZoom) Zoom = static_cast<uint16_t>(Zoom * 2);
      Draw();
      break;
    case KeyMinus:
      if (Zoom >= 2) Zoom = static_cast<uint16_t>(Zoom / 2);
      Draw();
      break;
    // Enter and PLAY start playback through the first playlist once the player exists.
    case KeyEnter:
    default: break;
  }
}

}  // namespace

void MainLoop() {
  bool fromMouse = false;
  do {
    LoopInput in = GetInput(fromMouse);
    fromMouse = in.fromMouse;
    mainKey = in.key;
    RunAction(in);
    while (KeyPressed()) ReadKey();
  } while (mainKey != KeyEsc);
}
