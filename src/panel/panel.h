// The control panel shown while a track plays: the whole screen of boxes, meters, the
// seven-segment time and the adjustable items, and the handling of mouse and keys that the
// playback calls (Poll) while it waits and fills. One Panel lives for one playback and
// changes the settings record that playback's engine reads; what stays from one playback to
// the next is in PanelMemory, which the program's audio owner (core/program_audio.h) holds
// for the whole run. Where everything stands on the screen, for drawing and clicks alike, is
// in panel_layout.h.
#pragma once
#include <cstdint>

#include "host/media_commands.h"
#include "panel/panel_item.h"
#include "panel/panel_layout.h"
#include "wav/track_time.h"

class EffectsEngine;

// The pages of the page area, in the order of the effects box's rows and of F5..F9.
enum class PanelPage : uint8_t { Off, Voices, Equaliser, Flanger, Echo };

struct PanelMemory {
  PanelPage panelPage = PanelPage::Equaliser;
  int16_t levelLeft = 0, levelRight = 0;  // meters' levels with peak hold, -1..128
  bool slowWarningShown = false;          // playback's "too slow" text is on the screen
  // The time display, not persisted: each run starts with it on, in mode 1..4 = 1.
  bool timeDisplayOn = true;
  uint8_t timeMode = 1;
};


constexpr int MaxPageItems = 47;

class Panel {
 public:
  // The engine is the playback's: the panel redesigns its bands and flanger table. The
  // settings are the record that engine reads: the panel's items, presets and switches
  // change it.
  Panel(PanelMemory& memory, EffectsEngine& engine, SettingsRecord& settings);

  // --- screen ---
  void BuildPanelScreen();
  void DrawPage();
  void DrawTypeMatrix();
  void ShowPlayPosition();

  // --- items ---
  void BuildPageList();
  void DrawItem(int item);
  void SetItemValue(int item, int16_t a);
  // The item takes the value: shown, and applied to the card or the engine.
  void ChangeItem(int item, uint16_t value);
  void ApplyItem(int item);
  void ApplyFrequency();
  void ApplyVoicePreset(int n);
  void ApplyETypePreset(int n);
  void ApplyFlangerPreset(int n);
  void ApplyEchoPreset(int n);

  // --- input ---
  // One poll: the level meters (with VU on), one look at the mouse, at most one key.
  void Poll();
  void SeekForward();
  void SeekBack();
  void SwitchTrack(int8_t step);

  const uint8_t* PageItems(int& count) const {
    count = pageCount;
    return pageItems;
  }
  bool Paused() const { return panelPaused; }

  // Set by the panel to end playback.
  bool stopRequest = false;
  // Set with stopRequest by the desktop's Quit: the program ends once playback stopped.
  bool quitRequest = false;
  // Set by a track switch; the playback restarts its status label cycle and clears it.
  bool trackSwitched = false;
  // Set by the playback once its voices run. Until then the desktop's commands wait in
  // their queue, as keys wait in the key buffer: a pause or stop taken while the voices
  // start would be undone by the start.
  bool voicesRunning = false;

 private:
  struct Point {
    int x = 0, y = 0;
  };

  void MeasureLevels();
  void Mouse();
  void Keys();
  // At most one command of the desktop's player controls.
  void MediaCommands();
  void SeekFrames(int64_t frames);
  void SetPlayPosition(int64_t frame);
  void SetChannelVolumes(double fraction);
  bool InRepeatZone(int x, int y) const;
  void TypeMatrixClick(int x, int y);
  void ItemClicks(int x, int y, int buttons);
  void PositionBarClick(int x);
  void EffectsBoxClick(int y, int buttons);
  void PageButtonClick(int x, int y);
  void TimeBoxClick(int x, int y);
  void VolumeMeterClick(int x, int y, int buttons);
  void ControlPanelClick(int x, int y);
  void TogglePause();
  void SetPage(PanelPage page);
  void SetReadPosition(uint64_t position);
  void DrawPauseBars(int fill);
  void DrawNeedle(int meter, int level);
  // The bar meters: a bar whose shown level is known is redrawn only where it changes.
  void ShowBarLevel(int meter, int level);
  void ClearBars();
  void DrawVolumeMeterSwitch();
  void DrawIterationValue();
  void DrawTimeButton();
  void DrawEffectsRow(int row);
  // The switch an effects row shows lit and toggles, or nullptr for the two page rows.
  uint8_t* EffectsSwitch(int row);
  void DrawMixLabel();
  void DrawMarker(const SettingRow& row, int colour);
  void RedrawTimeMarks();
  void SwitchTimeDisplay();

  PanelMemory& memory;
  EffectsEngine& engine;
  SettingsRecord& settings;
  uint8_t pageItems[MaxPageItems] = {};
  int pageCount = 0;
  bool buttonHeld = false;
  bool cursorShown = true;
  bool panelPaused = false;
  Point needleTip[2];
  static constexpr int UnknownLevel = -2;
  int barLevel[2] = {UnknownLevel, UnknownLevel};  // what the bar meters show
  int32_t markerBlock = -1;  // the block of the position marker on the screen; -1 none
  // While a track plays, the panel takes the desktop's commands.
  MediaCommandScope mediaCommands {true};
};

// LVOL and RVOL as one volume 0..1 for the desktop (their mean over the items' range), and
// the value both take for such a volume.
double ChannelVolumeFraction(const SettingsRecord& settings);
uint16_t ChannelVolumeFor(double fraction);

// Drawn on the main screen too: the " Idx " and " [-dB] " boxes with empty bar meters, and
// one bar meter at (x, y) for a level -1..128 (places in panel_layout.h).
void DrawLevelScale();
// The empty sunken cell of the " Idx " box where playback shows its idle count.
void DrawIdxCount();
void DrawLevelBar(int x, int y, int level);
// The rows of a bar meter that differ between two levels, drawn as for the second.
void DrawLevelBarChange(int x, int y, int from, int to);

// After every change of the current track: the engine reads the track and designs its
// equaliser for the track's rate.
void FollowCurrentTrack(EffectsEngine& engine);

// The play position of voice `voice` moved to `del` ms behind voice 0.
void AlignVoiceDelay(uint8_t voice, uint16_t del);

// Tips of a needle of length 30 for levels -1..128, relative to its pivot.
struct NeedleOffset {
  int16_t dx = 0, dy = 0;
};
NeedleOffset NeedleTip(int level);
// The seven segments of the time display's glyphs 0..9 and 10 (blank): bit s lit.
uint8_t SegmentBits(int glyph);
void DrawSegmentDigit(int x, int y, int glyph);
