// The panel's input while a track plays: one poll measures the levels, looks at the mouse
// once and takes at most one key. A click counts in the zone panel_layout.h derives from
// what is drawn there. Everything acts at once on the panel's settings record, the card,
// the engine's designs, the track's read position or the track itself.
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

namespace {

constexpr int LeftButton = 1;
constexpr int TenSecondsOfStereo16 = 1764000;  // bytes of 10 s at 44100 Hz, 16-bit stereo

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

Panel::Panel(PanelMemory& memory, EffectsEngine& engine, SettingsRecord& settings)
    : memory(memory), engine(engine), settings(settings) {
  BuildPageList();
}

void Panel::Poll() {
  if (settings.VU == 1) MeasureLevels();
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

void Panel::SetPage(PanelPage page) {
  memory.panelPage = page;
  BuildPageList();
  DrawPage();
}

void Panel::TogglePause() {
  panelPaused = !panelPaused;
  DrawPauseBars(panelPaused ? Colour::Red : Colour::Grey);
  for (uint8_t v = 0; v < VoiceCount; ++v) Gf1SetFrequency(v, panelPaused ? 0 : settings.FR);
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
    case Scan::F9: SetPage(static_cast<PanelPage>(scan - Scan::F5)); break;
    default: break;
  }
}

// --- the desktop's player controls ---------------------------------------------------------

double ChannelVolumeFraction(const SettingsRecord& settings) {
  const SettingRow& left = PanelItemRow(ItemNo::LeftVolume);
  const SettingRow& right = PanelItemRow(ItemNo::RightVolume);
  double top = std::max<double>(left.range.max, 1);
  return (SettingValue(left, settings) + SettingValue(right, settings)) / 2.0 / top;
}

uint16_t ChannelVolumeFor(double fraction) {
  const SettingRow& row = PanelItemRow(ItemNo::LeftVolume);
  return static_cast<uint16_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * row.range.max));
}

// Both volume items as a click on their bars would set them, each shown and applied.
void Panel::SetChannelVolumes(double fraction) {
  for (int item : {ItemNo::LeftVolume, ItemNo::RightVolume}) {
    uint16_t value = ChannelVolumeFor(fraction);
    if (SettingValue(PanelItemRow(item), settings) != value) ChangeItem(item, value);
  }
}

// The commands act as the panel's keys and buttons do: pause is the pause button, Stop and
// Quit are Esc, Next and Previous are PgUp and PgDn.
void Panel::MediaCommands() {
  MediaCommand command;
  if (!voicesRunning || !TakeMediaCommand(command)) return;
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
    if (ItemBarZone(item.place, item.barWidth).Contains(x, y)) return true;
  }
  return false;
}

void Panel::Mouse() {
  int x = 0, y = 0, buttons = 0;
  MouseRead(x, y, buttons);
  bool overMeters = NeedleCursorZone.Contains(x, y);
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
  if (memory.panelPage == PanelPage::Equaliser && TypeMatrixZone.Contains(x, y)) TypeMatrixClick(x, y);
  ItemClicks(x, y, buttons);
  if (PositionBarZone.Contains(x, y)) PositionBarClick(x);
  if (RateButtonZone.Contains(x, y)) {
    settings.FR = static_cast<uint16_t>(CurrentTrack.info.rate);
    DrawItem(ItemNo::Frequency);
    ApplyFrequency();
  }
  if (EffectsRowsZone.Contains(x, y)) EffectsBoxClick(y, buttons);
  PageButtonClick(x, y);
  TimeBoxClick(x, y);
  VolumeMeterClick(x, y, buttons);
  ControlPanelClick(x, y);
}

// A band cannot be switched off while the band after it is on, nor be on while the band
// before it is off.
void Panel::TypeMatrixClick(int x, int y) {
  int t = TypeAt(x);
  int b = BandAt(y);
  bool lastOfChannel = b == 2 || b == 5;
  bool firstOfChannel = b == 0 || b == 3;
  EqBand* q = settings.Q;
  if (t == 0 && !lastOfChannel && q[b + 2].type > 0) return;
  q[b + 1].type = static_cast<uint8_t>(t);
  if (!firstOfChannel && q[b].type == 0) q[b + 1].type = 0;
  engine.DesignBand(b + 1);
  MouseHide();
  for (int k = 0; k < BandTypeCount; ++k) {
    const PanelRect cell = TypeCell(k, b);
    DrawText(cell.x + TypeDigitDx, cell.y + TypeDigitDy, Colour::White, WithShadow, std::to_string(k));
  }
  int type = q[b + 1].type;
  const PanelRect cell = TypeCell(type, b);
  DrawText(cell.x + TypeDigitDx, cell.y + TypeDigitDy, Colour::Green, WithShadow, std::to_string(type));
  MouseShow();
}

void Panel::ItemClicks(int x, int y, int buttons) {
  for (int i = 0; i < pageCount; ++i) {
    int number = pageItems[i];
    const PanelColumns& item = PanelItemRow(number).panel;
    const ClickZone bar = ItemBarZone(item.place, item.barWidth);
    if (ItemLabelZone(item.place).Contains(x, y)) {
      SetItemValue(number, static_cast<int16_t>(-buttons));
    } else if (bar.Contains(x, y)) {
      SetItemValue(number, static_cast<int16_t>(x - bar.left));
    }
  }
}

void Panel::PositionBarClick(int x) {
  const CurrentTrackRecord& track = CurrentTrack;
  uint32_t block = static_cast<uint32_t>(x - PositionBar.x) * track.lastBlock / PositionMarkerSpan;
  SetReadPosition(WavHeaderBytes + uint64_t {block} * track.info.blockBytes);
  ShowPlayPosition();
}

void Panel::EffectsBoxClick(int y, int buttons) {
  int row = EffectsRowAt(y);
  if (row <= 1) {
    SetPage(static_cast<PanelPage>(row));
    return;
  }
  if (buttons != LeftButton) {
    if (row <= 4) SetPage(static_cast<PanelPage>(row));
    return;
  }
  uint8_t& on = *EffectsSwitch(row);
  on = on ? 0 : 1;
  if (row == 3 && on == 1) engine.BuildFlangerTable();
  DrawEffectsRow(row);
}

void Panel::PageButtonClick(int x, int y) {
  switch (memory.panelPage) {
    case PanelPage::Voices:
      if (VoicePresetsZone.Contains(x, y)) ApplyVoicePreset(PresetAt(VoicePresetsZone, x));
      break;
    case PanelPage::Equaliser:
      if (EqualiserPresetsZone.Contains(x, y)) ApplyETypePreset(PresetAt(EqualiserPresetsZone, x));
      break;
    case PanelPage::Flanger:
      if (!FlangerButtonsZone.Contains(x, y)) break;
      if (PresetAt(FlangerButtonsZone, x) == 0) {
        settings.F4 = settings.F4 ? 0 : 1;
        DrawMixLabel();
      } else {
        ApplyFlangerPreset(PresetAt(FlangerButtonsZone, x));
      }
      break;
    case PanelPage::Echo:
      if (EchoPresetsZone.Contains(x, y)) ApplyEchoPreset(PresetAt(EchoPresetsZone, x));
      break;
    default: break;
  }
}

void Panel::TimeBoxClick(int x, int y) {
  if (TimeSwitchZone.Contains(x, y)) {
    SwitchTimeDisplay();
  } else if (TimeTypeZone.Contains(x, y)) {
    memory.timeMode = static_cast<uint8_t>(memory.timeMode >= 4 ? 1 : memory.timeMode + 1);
    RedrawTimeMarks();
  }
}

void Panel::VolumeMeterClick(int x, int y, int buttons) {
  if (VuSwitchZone.Contains(x, y)) {
    settings.VU = static_cast<uint8_t>(1 - settings.VU);
    if (settings.VU == 0) {
      DrawNeedle(0, 0);
      DrawNeedle(1, 0);
    }
    DrawVolumeMeterSwitch();
    MouseHide();
    ClearBars();
    MouseShow();
  } else if (IterationZone.Contains(x, y)) {
    int vi = settings.VI + (buttons == LeftButton ? -10 : 10);
    settings.VI = static_cast<uint8_t>(std::clamp(vi, 0, 200));
    DrawIterationValue();
  }
}

void Panel::ControlPanelClick(int x, int y) {
  int k = 0;
  while (k < ControlButtonCount && !ControlButtonZone(k).Contains(x, y)) ++k;
  if (k == ControlButtonCount) return;
  switch (static_cast<ControlButton>(k)) {
    case ControlButton::Previous: SwitchTrack(-1); break;
    case ControlButton::Back: SeekBack(); break;
    case ControlButton::Stop: stopRequest = true; break;
    case ControlButton::Forward: SeekForward(); break;
    case ControlButton::Next: SwitchTrack(+1); break;
    case ControlButton::Pause: TogglePause(); break;
  }
}
