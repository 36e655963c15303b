// The panel's input while a track plays: one poll measures the levels, looks at the mouse
// once and takes at most one key. Everything acts at once on the settings, the card, the
// engine's designs, the track's read position or the track itself.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/settings.h"
#include "effects/engine.h"
#include "gf1/gf1.h"
#include "host/input.h"
#include "host/keys.h"
#include "panel/panel.h"
#include "panel/panel_layout.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"

using namespace PanelOrigin;

namespace {

constexpr int LeftButton = 1;
constexpr int TenSecondsOfStereo16 = 1764000;  // bytes of 10 s at 44100 Hz, 16-bit stereo
constexpr int RepeatZoneTop = 452;             // the position bar and below

bool Inside(int v, int low, int high) { return v > low && v < high; }

// The file length the header read at opening declares: its RIFF size + 8.
uint64_t DeclaredLength() { return uint64_t {CurrentTrack.header.RiffSize()} + 8; }

// Bytes of ten seconds of the file: exact for every kind and rate.
uint64_t TenSecondsOfFile() {
  const WavInfo& info = CurrentTrack.info;
  double bytes = static_cast<double>(TenSecondsOfStereo16 >> info.blockShift) * info.rate / 44100.0;
  return static_cast<uint64_t>(std::nearbyint(bytes));
}

uint64_t FrameBytes() { return std::max<uint64_t>(CurrentTrack.info.blockBytes / BlockFrames, 1); }

}  // namespace

Panel::Panel(PanelMemory& memory, EffectsEngine& engine) : memory(memory), engine(engine) {
  BuildPageList();
}

void Panel::Poll() {
  if (Settings.VU == 1) MeasureLevels();
  Mouse();
  Keys();
  MediaCommands();
}

void Panel::SetReadPosition(uint64_t position) {
  if (!CurrentTrack.file.IsOpen()) return;
  CurrentTrack.file.Seek(position);
  ReportMediaSeek();
}

void Panel::SeekForward() {
  if (!CurrentTrack.file.IsOpen()) return;
  uint64_t target = CurrentTrack.file.Position() + TenSecondsOfFile();
  if (target <= DeclaredLength()) SetReadPosition(target);
}

// A seek before the start goes to the start; one past the end is not performed.
void Panel::SeekFrames(int64_t frames) {
  if (!CurrentTrack.file.IsOpen()) return;
  uint64_t position = std::max<uint64_t>(CurrentTrack.file.Position(), WavHeaderBytes);
  int64_t frame = static_cast<int64_t>((position - WavHeaderBytes) / FrameBytes());
  SetPlayPosition(std::max<int64_t>(frame + frames, 0));
}

// A whole frame of the data, its end included; any other position is not taken.
void Panel::SetPlayPosition(int64_t frame) {
  if (!CurrentTrack.file.IsOpen() || frame < 0) return;
  if (static_cast<uint64_t>(frame) > CurrentTrack.dataSize / FrameBytes()) return;
  SetReadPosition(WavHeaderBytes + static_cast<uint64_t>(frame) * FrameBytes());
}

void Panel::SeekBack() {
  if (!CurrentTrack.file.IsOpen()) return;
  uint64_t position = CurrentTrack.file.Position(), d = TenSecondsOfFile();
  if (position >= d && position - d >= WavHeaderBytes) SetReadPosition(position - d);
}

void FollowCurrentTrack(EffectsEngine& engine) {
  engine.SetSource(TrackSource {&CurrentTrack.file, CurrentTrack.info.kind, CurrentTrack.info.rate});
  engine.DesignAllBands();
}

void Panel::SwitchTrack(int8_t step) {
  // The track handling opens the new track; the engine reads it, with the bands designed
  // for its rate.
  ::SwitchTrack(step);
  FollowCurrentTrack(engine);
  ShowTrackInfo();
  // The new track plays from its first sample.
  SetReadPosition(WavHeaderBytes);
  ApplyFrequency();
  BuildPanelScreen();
  trackSwitched = true;
}

void Panel::SetPage(uint8_t page) {
  memory.panelPage = page;
  BuildPageList();
  DrawPage();
}

void Panel::TogglePause() {
  panelPaused = !panelPaused;
  DrawPauseBars(panelPaused ? Colour::Red : Colour::Grey);
  for (uint8_t v = 0; v < VoiceCount; ++v) Gf1SetFrequency(v, panelPaused ? 0 : Settings.FR);
}

// --- keys -----------------------------------------------------------------------------------

void Panel::Keys() {
  if (!KeyPressed()) return;
  uint8_t key = ReadKey();
  if (key == Key::Esc) {
    stopRequest = true;
    return;
  }
  if (key != Key::Extended) return;
  uint8_t scan = ReadKey();
  DosFile& file = CurrentTrack.file;
  switch (scan) {
    case Scan::Right: SeekForward(); break;
    case Scan::Left: SeekBack(); break;
    case Scan::Home: SetReadPosition(WavHeaderBytes); break;
    case Scan::End:
      if (file.IsOpen()) SetReadPosition(file.Size());
      break;
    case Scan::Up:
      if (file.IsOpen()) {
        uint64_t frame = std::max<uint64_t>(uint64_t {CurrentTrack.info.channels} * CurrentTrack.info.bits / 8, 1);
        uint64_t middle = std::max<uint64_t>(file.Size() / 2, WavHeaderBytes);
        SetReadPosition(WavHeaderBytes + (middle - WavHeaderBytes) / frame * frame);
      }
      break;
    case Scan::PgUp: SwitchTrack(+1); break;
    case Scan::PgDn: SwitchTrack(-1); break;
    case Scan::F1:
    case Scan::F2:
    case Scan::F3:
    case Scan::F4:
      memory.timeMode = static_cast<uint8_t>(scan - Scan::F1 + 1);
      RedrawTimeMarks();
      break;
    case Scan::F5:
    case Scan::F6:
    case Scan::F7:
    case Scan::F8:
    case Scan::F9: SetPage(static_cast<uint8_t>(scan - Scan::F5)); break;
    default: break;
  }
}

// --- the desktop's player controls ---------------------------------------------------------

double ChannelVolumeFraction() {
  const SettingRow& left = PanelItemRow(ItemNo::LeftVolume);
  const SettingRow& right = PanelItemRow(ItemNo::RightVolume);
  double top = std::max<double>(left.range.max, 1);
  return (SettingValue(left) + SettingValue(right)) / 2.0 / top;
}

uint16_t ChannelVolumeFor(double fraction) {
  const SettingRow& row = PanelItemRow(ItemNo::LeftVolume);
  return static_cast<uint16_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * row.range.max));
}

// Both volume items as a click on their bars would set them, each shown and applied.
void Panel::SetChannelVolumes(double fraction) {
  for (int item : {ItemNo::LeftVolume, ItemNo::RightVolume}) {
    uint16_t value = ChannelVolumeFor(fraction);
    if (SettingValue(PanelItemRow(item)) != value) ChangeItem(item, value);
  }
}

// The commands act as the panel's keys and buttons do: pause is the pause button, Stop and
// Quit are Esc, Next and Previous are PgUp and PgDn.
void Panel::MediaCommands() {
  MediaCommand command;
  if (!TakeMediaCommand(command)) return;
  using Kind = MediaCommand::Kind;
  switch (command.kind) {
    case Kind::Play:
      if (panelPaused) TogglePause();
      break;
    case Kind::Pause:
      if (!panelPaused) TogglePause();
      break;
    case Kind::PlayPause: TogglePause(); break;
    case Kind::Stop: stopRequest = true; break;
    case Kind::Quit: stopRequest = quitRequest = true; break;
    case Kind::Next: SwitchTrack(+1); break;
    case Kind::Previous: SwitchTrack(-1); break;
    case Kind::Seek: SeekFrames(FramesOfMicroseconds(command.us, CurrentTrack.info.rate)); break;
    case Kind::SetPosition: SetPlayPosition(FramesOfMicroseconds(command.us, CurrentTrack.info.rate)); break;
    case Kind::SetVolume: SetChannelVolumes(command.volume); break;
  }
}

// --- mouse ----------------------------------------------------------------------------------

bool Panel::InRepeatZone(int x, int y) const {
  if (y >= RepeatZoneTop) return true;
  for (int i = 0; i < pageCount; ++i) {
    const PanelColumns& item = PanelItemRow(pageItems[i]).panel;
    const ScreenPoint& at = item.place;
    if (Inside(x, at.x + 91, at.x + 93 + item.barWidth) && Inside(y, at.y, at.y + 12)) return true;
  }
  return false;
}

void Panel::Mouse() {
  int x = 0, y = 0, buttons = 0;
  MouseRead(x, y, buttons);
  bool overMeters = Inside(x, N.x - 50, N.x + 103) && Inside(y, N.y - 55, N.y + 3);
  if (overMeters && cursorShown) {
    MouseHide();
    cursorShown = false;
  } else if (!overMeters && !cursorShown) {
    MouseShow();
    cursorShown = true;
  }
  // No button down and none held: nothing to act on or forget, wherever the pointer is.
  if (buttons == 0 && !buttonHeld) return;
  // Outside the repeat zones a press acts once; inside them a held button acts every poll.
  if (!InRepeatZone(x, y)) {
    if (buttons != 0 && buttonHeld) return;
    if (buttons == 0) buttonHeld = false;
  }
  if (buttons == 0) return;
  buttonHeld = true;

  if (x == 0 && y == 0) stopRequest = true;
  if (memory.panelPage == PageEqualiser && Inside(x, Q.x + 28, Q.x + 98) && Inside(y, Q.y + 37, Q.y + 121)) {
    TypeMatrixClick(x, y);
  }
  ItemClicks(x, y, buttons);
  if (Inside(x, 20, 520) && Inside(y, 460, 470)) PositionBarClick(x);
  if (Inside(x, G.x + 213, G.x + 225) && Inside(y, G.y + 17, G.y + 29)) {
    Settings.FR = static_cast<uint16_t>(CurrentTrack.info.rate);
    DrawItem(ItemNo::Frequency);
    ApplyFrequency();
  }
  if (Inside(x, X.x + 4, X.x + 96) && Inside(y, X.y + 17, X.y + 129)) EffectsBoxClick(y, buttons);
  PageButtonClick(x, y);
  if (Inside(x, T.x + 80, T.x + 120)) TimeBoxClick(y);
  if (Inside(y, M.y + 17, M.y + 27)) VolumeMeterClick(x, buttons);
  if (Inside(y, C.y + 17, C.y + 45)) ControlPanelClick(x);
}

// A band cannot be switched off while the band after it is on, nor be on while the band
// before it is off.
void Panel::TypeMatrixClick(int x, int y) {
  int t = (x - Q.x - 28) / 14;
  int b = (y - Q.y - 37) / 14;
  bool lastOfChannel = b == 2 || b == 5;
  bool firstOfChannel = b == 0 || b == 3;
  EqBand* q = Settings.Q;
  if (t == 0 && !lastOfChannel && q[b + 2].type > 0) return;
  q[b + 1].type = static_cast<uint8_t>(t);
  if (!firstOfChannel && q[b].type == 0) q[b + 1].type = 0;
  engine.DesignBand(b + 1);
  MouseHide();
  for (int k = 0; k <= 4; ++k) {
    DrawText(Q.x + 31 + 14 * k, Q.y + 40 + 14 * b, Colour::White, WithShadow, std::to_string(k));
  }
  int type = q[b + 1].type;
  DrawText(Q.x + 31 + 14 * type, Q.y + 40 + 14 * b, Colour::Green, WithShadow, std::to_string(type));
  MouseShow();
}

void Panel::ItemClicks(int x, int y, int buttons) {
  for (int i = 0; i < pageCount; ++i) {
    int number = pageItems[i];
    const PanelColumns& item = PanelItemRow(number).panel;
    const ScreenPoint& at = item.place;
    if (!Inside(y, at.y, at.y + 12)) continue;
    if (Inside(x, at.x, at.x + 40)) {
      SetItemValue(number, static_cast<int16_t>(-buttons));
    } else if (Inside(x, at.x + 91, at.x + 93 + item.barWidth)) {
      SetItemValue(number, static_cast<int16_t>(x - at.x - 92));
    }
  }
}

void Panel::PositionBarClick(int x) {
  const CurrentTrackRecord& track = CurrentTrack;
  uint32_t block = static_cast<uint32_t>(x - 20) * track.lastBlock / 500;
  SetReadPosition(WavHeaderBytes + uint64_t {block} * track.info.blockBytes);
  ShowPlayPosition();
}

void Panel::EffectsBoxClick(int y, int buttons) {
  int row = (y - X.y - 17) / 14;
  if (row <= 1) {
    SetPage(static_cast<uint8_t>(row));
    return;
  }
  if (buttons != LeftButton) {
    if (row <= 4) SetPage(static_cast<uint8_t>(row));
    return;
  }
  uint8_t& on = *EffectsSwitch(row);
  on = on ? 0 : 1;
  if (row == 3 && on == 1) engine.BuildFlangerTable();
  DrawEffectsRow(row);
}

void Panel::PageButtonClick(int x, int y) {
  // 16-bit unsigned: a pointer left of the first button gives no valid button.
  auto button = [x](int left) { return static_cast<uint16_t>(x - left) / 60; };
  switch (memory.panelPage) {
    case PageVoices:
      if (Inside(y, V.y + 216, V.y + 228) && button(V.x + 1) <= 4) ApplyVoicePreset(button(V.x + 1));
      break;
    case PageEqualiser:
      if (Inside(y, Q.y + 106, Q.y + 118) && button(Q.x + 101) <= 2) ApplyETypePreset(button(Q.x + 101));
      break;
    case PageFlanger:
      if (!Inside(y, F.y + 60, F.y + 72)) break;
      if (button(F.x + 2) == 0) {
        Settings.F4 = Settings.F4 ? 0 : 1;
        DrawMixLabel();
      } else if (button(F.x + 2) <= 2) {
        ApplyFlangerPreset(button(F.x + 2));
      }
      break;
    case PageEcho:
      if (Inside(y, E.y + 102, E.y + 114) && button(E.x + 1) <= 2) ApplyEchoPreset(button(E.x + 1));
      break;
    default: break;
  }
}

void Panel::TimeBoxClick(int y) {
  if (Inside(y, T.y - 3, T.y + 9)) {
    SwitchTimeDisplay();
  } else if (Inside(y, T.y + 11, T.y + 23)) {
    memory.timeMode = static_cast<uint8_t>(memory.timeMode >= 4 ? 1 : memory.timeMode + 1);
    RedrawTimeMarks();
  }
}

void Panel::VolumeMeterClick(int x, int buttons) {
  if (Inside(x, M.x + 4, M.x + 34)) {
    Settings.VU = static_cast<uint8_t>(1 - Settings.VU);
    if (Settings.VU == 0) {
      DrawNeedle(0, 0);
      DrawNeedle(1, 0);
    }
    DrawVolumeMeterSwitch();
    MouseHide();
    ClearBars();
    MouseShow();
  } else if (Inside(x, M.x + 38, M.x + 116)) {
    int vi = Settings.VI + (buttons == LeftButton ? -10 : 10);
    Settings.VI = static_cast<uint8_t>(std::clamp(vi, 0, 200));
    DrawIterationValue();
  }
}

void Panel::ControlPanelClick(int x) {
  if (Inside(x, C.x + 4, C.x + 32)) {
    SwitchTrack(-1);
  } else if (Inside(x, C.x + 39, C.x + 67)) {
    SeekBack();
  } else if (Inside(x, C.x + 74, C.x + 102)) {
    stopRequest = true;
  } else if (Inside(x, C.x + 109, C.x + 137)) {
    SeekForward();
  } else if (Inside(x, C.x + 144, C.x + 172)) {
    SwitchTrack(+1);
  } else if (Inside(x, C.x + 179, C.x + 207)) {
    TogglePause();
  }
}
