#include "core/main_loop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/settings.h"
#include "core/help.h"
#include "core/main_view.h"
#include "core/player.h"
#include "core/program_audio.h"
#include "core/search.h"
#include "effects/filter_display.h"
#include "effects/render.h"
#include "host/drop.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/media_commands.h"
#include "host/screen.h"
#include "list_editor/list_editor.h"
#include "panel/panel.h"
#include "playlist/playlist.h"
#include "ui/dropped_files.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"
#include "wav/track_time.h"

uint8_t mainKey = 0;

namespace {

// A button held down is a new click on every pass of the loop; between two such passes
// the loop lets this much time go by, about what one redraw took on the machines the
// program was made for, so a held button repeats at a steady pace instead of spinning.
constexpr int HeldButtonPaceMs = 40;

struct LoopInput {
  uint8_t key = 0;
  uint8_t extended = 0;
  bool fromMouse = false;
  std::vector<std::string> dropped;  // files dropped on the window, in place of a key
  bool commanded = false;            // a command of the desktop's player controls, in place of a key
  MediaCommand command;
};

void Draw() { DrawWaveView(Zoom); }

// The key of a click, and for LIST and HELP the extended code it stands for.
void ClickToKey(int x, int y, LoopInput& in) {
  in.key = Key::None;
  if (x == 0 && y == 0) {
    in.key = Key::Esc;
  } else if (x >= ButtonClickLeft && x <= ButtonClickRight && y >= ButtonClickTop && y <= ButtonClickBottom) {
    switch ((y - ButtonTop) / ButtonPitch) {
      case 0: in.key = Key::Enter; break;
      case 1: in.key = Key::Extended; in.extended = Scan::AltP; break;
      case 2: in.key = Key::Extended; in.extended = Scan::F1; break;
      default: in.key = Key::Esc; break;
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

// A key to take instead of reading the keyboard, once.
struct PendingKey {
  bool set = false;
  uint8_t code = 0;
};

// heldBefore: the last pass ran on a mouse button, which may still be down.
LoopInput GetInput(PendingKey& pending, bool heldBefore) {
  LoopInput in;
  if (pending.set) {
    pending.set = false;
    in.key = pending.code;
  } else {
    int x = 0, y = 0, buttons = 0;
    // While it waits for input the main view takes the desktop's commands too.
    MediaCommandScope commands(true);
    for (;;) {
      MouseRead(x, y, buttons);
      if (buttons != 0 && heldBefore && ButtonStillDown()) Delay(HeldButtonPaceMs);
      if (buttons != 0 || KeyPressed()) break;
      if (DropWaiting()) {
        in.dropped = TakeDrop();
        return in;
      }
      if (TakeMediaCommand(in.command)) {
        in.commanded = true;
        in.key = Key::None;
        return in;
      }
      WaitKeyButtonOrDrop();
    }
    if (KeyPressed()) {
      in.key = ReadKey();
    } else {
      in.fromMouse = true;
      ClickToKey(x, y, in);
    }
  }
  if (in.key == Key::Extended && !in.fromMouse) in.extended = ReadKey();
  return in;
}

// A move that would leave the track is refused whole; the view keeps the old block.
void MoveCursor(int64_t step) {
  int64_t target = static_cast<int64_t>(CurrentTrack.position) + step;
  if (target >= 0 && target <= CurrentTrack.lastBlock && ReadBlock(static_cast<int32_t>(target))) {
    CurrentTrack.position = static_cast<int32_t>(target);
    ReportMediaSeek();
  }
  Draw();
}

void GoTo(int32_t position) {
  CurrentTrack.position = position;
  ReadBlock(position);
  ReportMediaSeek();
  Draw();
}

// direction: where to look on when the entry's file has gone.
void ReloadAt(ProgramAudio& audio, int index, int8_t direction) {
  CurrentTrack.file.Close();
  CurrentTrack.index = static_cast<uint8_t>(index);
  LoadTrackIntoView(audio, direction);
}

void ExchangeLists(ProgramAudio& audio) {
  if (secondPlaylist.count == 0) return;
  CurrentTrack.file.Close();
  ExchangePlaylists();
  CurrentTrack.index = 1;
  LoadTrackIntoView(audio);
  GoTo(CurrentTrack.position);
}

// The list editor plays through the program's audio; it returns the track to show, and
// whatever it did to the lists, that track is loaded afresh.
void EditLists(ProgramAudio& audio) {
  MouseHide();
  ClearDevice();
  MouseShow();
  int track = ListEditor([&audio] { PlayForListEditor(audio); });
  CurrentTrack.file.Close();
  MainScreen();
  CurrentTrack.index = static_cast<uint8_t>(track);
  LoadTrackIntoView(audio);
}

void AskAndSearchLevel() {
  MouseHide();
  SearchLevel(AskLevel());
  MouseShow();
  GoTo(CurrentTrack.position);
}

// F3 and F10 run on the program's engine, F10 into its render buffer; their screens leave
// the main screen to be drawn anew.
void ShowFilterScreen(ProgramAudio& audio) {
  ShowFilter(audio.Engine());
  MainScreen();
  GoTo(CurrentTrack.position);
}

void SaveWithEffects(ProgramAudio& audio) {
  SaveWavWithEffects(audio.Engine(), CurrentTrack.header, audio.RenderBuffer());
  MainScreen();
  GoTo(CurrentTrack.position);
}

void ExtendedAction(ProgramAudio& audio, uint8_t code) {
  const int64_t rate = CurrentTrack.info.rate;
  const int index = CurrentTrack.index;
  switch (code) {
    case Scan::Right: MoveCursor(1); break;
    case Scan::Left: MoveCursor(-1); break;
    case Scan::Up: MoveCursor(rate / BlockFrames); break;
    case Scan::Down: MoveCursor(-(rate / BlockFrames)); break;
    case Scan::CtrlRight: MoveCursor(rate * 10 / BlockFrames); break;
    case Scan::CtrlLeft: MoveCursor(-(rate * 10 / BlockFrames)); break;
    case Scan::Home: GoTo(0); break;
    case Scan::End: GoTo(static_cast<int32_t>(CurrentTrack.lastBlock)); break;
    case Scan::F1:
      ShowHelp();
      Draw();
      break;
    case Scan::F2: SaveConfig(Settings); break;
    case Scan::F4:
      SearchMaxPeak();
      GoTo(CurrentTrack.position);
      break;
    case Scan::F5: AskAndSearchLevel(); break;
    case Scan::F7: ExchangeLists(audio); break;
    case Scan::F9:
      showTitles = showTitles ? 0 : 1;
      DrawTitleBar();
      break;
    // PgUp and PgDn reload even when the index stays, which puts the cursor back to the start.
    case Scan::PgUp: ReloadAt(audio, index < firstPlaylist.count ? index + 1 : index, +1); break;
    case Scan::PgDn: ReloadAt(audio, index >= 2 ? index - 1 : index, -1); break;
    case Scan::AltP: EditLists(audio); break;
    case Scan::F3: ShowFilterScreen(audio); break;
    case Scan::F10: SaveWithEffects(audio); break;
    default: break;
  }
}

// Dropped files join the end of the first playlist and the first of them is shown.
void TakeDroppedFiles(ProgramAudio& audio, const std::vector<std::string>& files) {
  int first = InsertDroppedFiles(firstPlaylist.count, files);
  if (first == 0) return;
  CurrentTrack.file.Close();
  CurrentTrack.index = static_cast<uint8_t>(first);
  LoadTrackIntoView(audio);
}

// The cursor at a frame of the track: a frame before the start is the start, one past the
// last block is not taken.
void CursorToFrame(int64_t frame) {
  int64_t block = std::max<int64_t>(frame, 0) / BlockFrames;
  if (block <= CurrentTrack.lastBlock) GoTo(static_cast<int32_t>(block));
}

// The desktop's commands, as the main view's keys: Play is Enter, Next and Previous are
// PgUp and PgDn, Quit is Esc; a seek moves the cursor. Pause and Stop have nothing to stop.
void RunMediaCommand(ProgramAudio& audio, const MediaCommand& command) {
  const uint32_t rate = CurrentTrack.info.rate;
  using Kind = MediaCommand::Kind;
  switch (command.kind) {
    case Kind::Play:
    case Kind::PlayPause:
      if (PlayFromMainView(audio)) mainKey = Key::Esc;
      break;
    case Kind::Next: ExtendedAction(audio, Scan::PgUp); break;
    case Kind::Previous: ExtendedAction(audio, Scan::PgDn); break;
    case Kind::Seek:
      CursorToFrame(int64_t {CurrentTrack.position} * BlockFrames + FramesOfMicroseconds(command.us, rate));
      break;
    case Kind::SetPosition:
      if (command.us >= 0) CursorToFrame(FramesOfMicroseconds(command.us, rate));
      break;
    case Kind::SetVolume: Settings.LV = Settings.RV = ChannelVolumeFor(command.volume); break;
    case Kind::Quit: mainKey = Key::Esc; break;
    case Kind::Pause:
    case Kind::Stop: break;
  }
}

void RunAction(ProgramAudio& audio, const LoopInput& in) {
  if (!in.dropped.empty()) {
    TakeDroppedFiles(audio, in.dropped);
    return;
  }
  if (in.commanded) {
    RunMediaCommand(audio, in.command);
    return;
  }
  switch (in.key) {
    case Key::Extended: ExtendedAction(audio, in.extended); break;
    case Key::Plus:
      if (Zoom < MaxZoom) Zoom = static_cast<uint16_t>(Zoom * 2);
      Draw();
      break;
    case Key::Minus:
      if (Zoom >= 2) Zoom = static_cast<uint16_t>(Zoom / 2);
      Draw();
      break;
    case Key::Enter:
      if (PlayFromMainView(audio)) mainKey = Key::Esc;
      break;
    default: break;
  }
}

}  // namespace

void MainLoop(ProgramAudio& audio, uint8_t firstKey) {
  PendingKey pending {true, firstKey};
  bool fromMouse = false;
  do {
    LoopInput in = GetInput(pending, fromMouse);
    fromMouse = in.fromMouse;
    mainKey = in.key;
    RunAction(audio, in);
    while (KeyPressed()) ReadKey();
  } while (mainKey != Key::Esc);
}
