// The item model: values and bar positions, texts, the one editing path, what a change
// does at once (the column of the item's row says what), the presets and the page lists.
// Every value is read and written in the record the panel was given.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/settings.h"
#include "effects/engine.h"
#include "gf1/gf1.h"
#include "host/screen.h"
#include "panel/card_memory.h"
#include "panel/panel.h"
#include "panel/panel_layout.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

namespace {

// A wrapped step lands above this and is taken as a step below the minimum.
constexpr uint16_t WrappedAbove = 65000;
using CardMemory::LeftVoices;

// Maps a frequency to its bar position on a log scale, with 20 Hz near position 0. For example, v
// = 1000 gives (3 − 1.3) × 66.67 = 113.3, which rounds to 113, and v = 20000 gives 200.
uint16_t LogHertzPosition(uint16_t v) {
  return static_cast<uint16_t>(std::nearbyint((std::log10(static_cast<double>(v)) - 1.3) * 200.0 / 3.0));
}

// Inverts LogHertzPosition, then rounds the result down to tens above 100 and to hundreds above
// 1000. For example, p = 113 gives 10^2.995 ≈ 989, shown as 980; p = 200 gives 19953, then 19950,
// then 19900.
uint16_t LogHertzValue(uint16_t p) {
  auto v = static_cast<uint32_t>(std::nearbyint(std::pow(10.0, 3.0 * p / 200.0 + 1.3)));
  if (v > 100) v -= v % 10;
  if (v > 1000) v -= v % 100;
  return static_cast<uint16_t>(v);
}

}  // namespace

// Voices numbered below LeftVoices take the left channel's LV and the rest take RV; the voice's
// own vol then scales it as a percentage. For example, LV 200 with vol 50 gives 100.
uint16_t VoiceVolume(const SettingsRecord& settings, int v) {
  uint16_t channel = v < LeftVoices ? settings.LV : settings.RV;
  return static_cast<uint16_t>(static_cast<uint16_t>(channel * settings.V[v].vol) / 100);
}

// A linear bar counts whole steps above barBase and rounds down. With base 10 and step 5, the
// value 62 sits at position 10.
uint16_t ItemBarPos(const SettingRow& row, const SettingsRecord& record) {
  const PanelColumns& panel = row.panel;
  uint16_t v = SettingValue(row, record);
  if (panel.bar == BarScale::Logarithmic) return LogHertzPosition(v);
  return static_cast<uint16_t>(static_cast<uint16_t>(v - panel.barBase) / panel.barStep);
}

// The linear inverse lands only on whole steps, so converting a value to a position and back can
// lower it to the step below.
uint16_t ItemPosToValue(const SettingRow& row, uint16_t p) {
  const PanelColumns& panel = row.panel;
  if (panel.bar == BarScale::Logarithmic) return LogHertzValue(p);
  return static_cast<uint16_t>(panel.barBase + panel.barStep * p);
}

// shownOffset shifts only the text, not the stored value. In tenths, a shown value of 125 prints
// as " 12.5".
std::string ItemText(const SettingRow& row, const SettingsRecord& record) {
  char text[16];
  int shown = SettingValue(row, record) + row.shownOffset;
  if (row.panel.text == ValueText::Tenths) {
    std::snprintf(text, sizeof text, "%3d.%d", shown / 10, shown % 10);
  } else {
    std::snprintf(text, sizeof text, "%5d", shown);
  }
  return text;
}

// The click handler passes −buttons, so a click on the label with button code 2 steps up and any
// other button steps down.
uint16_t EditedValue(const SettingRow& row, const SettingsRecord& record, int16_t a) {
  uint16_t v = SettingValue(row, record);
  if (a >= 0) {
    v = ItemPosToValue(row, static_cast<uint16_t>(a));
  } else if (a == -2) {
    v = static_cast<uint16_t>(v + row.panel.step);
  } else {
    v = static_cast<uint16_t>(v - row.panel.step);
  }
  const Limits& limits = PanelLimits(row);
  uint16_t min = LowestValue(limits, record), max = HighestValue(limits, record);
  // A step down from near zero wraps the unsigned value (0 − 5 = 65531). Anything above
  // WrappedAbove is therefore taken as below the minimum and must be caught before the max clamp,
  // which would otherwise pin it at the maximum.
  if (v > WrappedAbove) v = min;
  if (v < min) v = min;
  if (v > max) v = max;
  return v;
}

// Places a voice del milliseconds behind voice 0's current play position. For example, del 30 is
// 2640 bytes back, and from position 1000 that falls below zero and wraps to the end of the area.
// Right-channel voices play from the second area.
void AlignVoiceDelay(uint8_t voice, uint16_t del) {
  constexpr int32_t BytesPerMs = 88;  // 44 samples of 16 bits
  constexpr auto AreaBytes = static_cast<int32_t>(CardMemory::AreaBytes);
  int32_t p = static_cast<int32_t>(Gf1GetPosition(0)) - del * BytesPerMs;
  if (p < 0) p += AreaBytes;
  if (voice >= LeftVoices) p += AreaBytes;
  Gf1SetPosition(voice, static_cast<uint32_t>(p));
}

// --- the panel's items ---------------------------------------------------------------------

void Panel::BuildPageList() {
  // pageItems lists, in drawing and click order, the items the current page shows. InRepeatZone
  // and ItemClicks walk its first pageCount entries.
  struct Range {
    int first, last;
  };
  // Between the first three and the last two global items, the page's own items.
  Range page {0, -1};
  switch (memory.panelPage) {
    case PanelPage::Voices: page = {ItemNo::VoiceVolume, ItemNo::VoiceDelay + VoiceCount - 1}; break;
    case PanelPage::Equaliser: page = {ItemNo::BandFrequency, ItemNo::BandGain + EqBandCount - 1}; break;
    case PanelPage::Flanger: page = {ItemNo::FlangerDelay, ItemNo::FlangerFrequency}; break;
    case PanelPage::Echo: page = {ItemNo::EchoVolume, ItemNo::EchoDelay + EchoTapCount - 1}; break;
    default: break;
  }
  // The list is rebuilt from empty on every page change. A page without its own items gets the
  // empty range {0, −1} and keeps only the five global items.
  pageCount = 0;
  for (int item : {ItemNo::LeftVolume, ItemNo::RightVolume, ItemNo::Frequency}) pageItems[pageCount++] = static_cast<uint8_t>(item);
  for (int item = page.first; item <= page.last; ++item) pageItems[pageCount++] = static_cast<uint8_t>(item);
  for (int item : {ItemNo::LeftDigital, ItemNo::RightDigital}) pageItems[pageCount++] = static_cast<uint8_t>(item);
}

// The marker's x follows the current value, so drawing it in grey before the value changes erases
// the old marker.
void Panel::DrawMarker(const SettingRow& row, int colour) {
  const ScreenPoint& at = row.panel.place;
  int x = ItemMarkerX(at, ItemBarPos(row, settings));
  SetColor(colour);
  Line(x, at.y + ItemMarkerTop, x, at.y + ItemMarkerBottom);
}

namespace {

void DrawValueCell(ScreenPoint at) {
  const PanelRect cell = ItemValueCell(at);
  DrawBox(cell.x, cell.y, cell.w, cell.h, Colour::Grey, Colour::DarkGrey, Colour::LightGrey);
}

void DrawValueText(ScreenPoint at, const std::string& text) {
  const PanelRect cell = ItemValueCell(at);
  DrawText(cell.x + CellTextDx, cell.y + CellTextDy, Colour::White, WithShadow, text);
}

}  // namespace

void Panel::DrawItem(int number) {
  const SettingRow& row = PanelItemRow(number);
  const ScreenPoint& at = row.panel.place;
  MouseHide();
  const PanelRect label = ItemLabelCell(at), bar = ItemBarCell(at, row.panel.barWidth);
  DrawBox(label.x, label.y, label.w, label.h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
  DrawText(label.x + CellTextDx, label.y + CellTextDy, Colour::Red, WithShadow, row.panel.label);
  DrawValueCell(at);
  DrawValueText(at, ItemText(row, settings));
  DrawBox(bar.x, bar.y, bar.w, bar.h, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
  DrawMarker(row, Colour::White);
  MouseShow();
}

// A held button on a bar repeats every poll, so a position equal to the current one is skipped and
// nothing is redrawn.
void Panel::SetItemValue(int number, int16_t a) {
  const SettingRow& row = PanelItemRow(number);
  if (a >= 0 && a == ItemBarPos(row, settings)) return;
  ChangeItem(number, EditedValue(row, settings, a));
}

// The value cell and the old marker are cleared while the old value still places them. Then the
// value is stored, applied, and its new text and marker are drawn.
void Panel::ChangeItem(int number, uint16_t value) {
  const SettingRow& row = PanelItemRow(number);
  const ScreenPoint& at = row.panel.place;
  MouseHide();
  DrawValueCell(at);
  DrawMarker(row, Colour::Grey);
  SetSettingValue(row, settings, value);
  ApplyItem(number);
  DrawValueText(at, ItemText(row, settings));
  DrawMarker(row, Colour::White);
  MouseShow();
}

// The row's target is a voice, a band, or, for a channel volume, 0 for the left voices and
// anything else for the voices from LeftVoices on.
void Panel::ApplyItem(int number) {
  const PanelColumns& item = PanelItemRow(number).panel;
  const auto target = item.target;
  switch (item.applies) {
    case Applies::ChannelVolume: {
      int first = target == 0 ? 0 : LeftVoices;
      for (int v = first; v < first + LeftVoices; ++v) Gf1SetVolume(static_cast<uint8_t>(v), VoiceVolume(settings, v));
      break;
    }
    case Applies::Frequency: ApplyFrequency(); break;
    case Applies::VoiceVolume: Gf1SetVolume(target, VoiceVolume(settings, target)); break;
    case Applies::VoicePan: Gf1SetPan(target, static_cast<uint8_t>(settings.V[target].bal)); break;
    case Applies::VoiceDelay: AlignVoiceDelay(target, settings.V[target].del); break;
    case Applies::FlangerTable:
      // The flanger table is rebuilt only while the flanger is switched on.
      if (settings.FC == 1) engine.BuildFlangerTable();
      break;
    case Applies::BandDesign: engine.DesignBand(target); break;
    case Applies::Nothing: break;
  }
}

// Pause works by setting every voice's frequency to 0, so setting a real frequency also ends a
// pause. The flag and the pause bars are reset to match.
void Panel::ApplyFrequency() {
  for (uint8_t v = 0; v < VoiceCount; ++v) Gf1SetFrequency(v, settings.FR);
  if (panelPaused) {
    panelPaused = false;
    DrawPauseBars(Colour::Grey);
  }
}

// --- presets ---------------------------------------------------------------------------------

namespace {

struct VoiceTriple {
  int voice;
  uint16_t vol, bal, del;
};

// Every voice is silenced with no delay; left voices get balance 0 and the others balance 15.
void ClearVoices(SettingsRecord& settings) {
  for (int v = 0; v < VoiceCount; ++v) {
    settings.V[v] = VoiceSetting {0, static_cast<uint16_t>(v < LeftVoices ? 0 : 15), 0};
  }
}

// Voices not named in the list stay silent after the clear.
void SetVoices(SettingsRecord& settings, std::initializer_list<VoiceTriple> triples) {
  ClearVoices(settings);
  for (const VoiceTriple& t : triples) settings.V[t.voice] = VoiceSetting {t.vol, t.bal, t.del};
}

}  // namespace

void Panel::ApplyVoicePreset(int n) {
  switch (n) {
    case 0: SetVoices(settings, {{0, 100, 0, 0}, {7, 100, 15, 0}}); break;
    case 1:
      for (VoiceSetting& v : settings.V) v.bal = 7;
      break;
    case 2:
      SetVoices(settings,
                {{0, 100, 0, 0}, {7, 100, 15, 0}, {1, 100, 0, 30}, {8, 100, 15, 20}, {2, 40, 15, 35}, {9, 40, 0, 25}});
      break;
    case 3:
      SetVoices(settings,
                {{0, 100, 0, 0}, {7, 100, 15, 0}, {1, 40, 0, 200}, {8, 30, 15, 210}, {2, 30, 15, 390}, {9, 30, 0, 400}});
      break;
    case 4:
      SetVoices(settings, {{0, 100, 0, 0}, {7, 100, 15, 0}, {1, 60, 2, 140}, {8, 60, 13, 150}, {2, 50, 0, 190},
                           {9, 50, 15, 200}, {3, 40, 4, 240}, {10, 40, 11, 250}, {4, 30, 15, 290},
                           {11, 30, 0, 300}, {5, 20, 0, 340}, {12, 20, 15, 350}, {6, 10, 0, 390},
                           {13, 10, 15, 400}});
      break;
    default: return;
  }
  // Pushes every item from VoiceVolume up to, but not including, EchoVolume to the card, so
  // volumes, pans and delays all take effect together.
  for (int item = ItemNo::VoiceVolume; item < ItemNo::EchoVolume; ++item) ApplyItem(item);
  DrawPage();
}

// Bands are indexed 1..EqBandCount here. Preset 1 leaves bands 3 and 6 off, the last of each
// channel, which keeps the rule that no band is on while the one before it is off.
void Panel::ApplyETypePreset(int n) {
  EqBand* q = settings.Q;
  switch (n) {
    case 0:
      for (int b = 1; b <= EqBandCount; ++b) q[b].type = 0;
      break;
    case 1:
      for (int b = 1; b <= EqBandCount; ++b) {
        q[b].type = 1;
        q[b].qt = 10;
      }
      q[3].type = q[6].type = 0;
      for (int b : {1, 4}) q[b].freq = 200, q[b].k0 = 48;
      for (int b : {2, 5}) q[b].freq = 12000, q[b].k0 = 50;
      break;
    case 2:
      for (int b = 1; b <= EqBandCount; ++b) {
        q[b].type = 0;
        q[b].qt = 8;
      }
      for (int b : {1, 4}) q[b].type = 1, q[b].freq = 80, q[b].k0 = 48;
      break;
    default: return;
  }
  // All bands are redesigned, since a preset can change type, qt, freq and k0 of several bands at
  // once.
  engine.DesignAllBands();
  DrawTypeMatrix();
  DrawPage();
}

void Panel::ApplyFlangerPreset(int n) {
  struct Flanger {
    uint16_t f1, f2, f3;
  };
  static constexpr Flanger Presets[] = {{0, 0, 0}, {10, 8, 6}, {250, 20, 10}};
  // Entry 0 is never used, because the flanger row's first button is the MIX switch.
  if (n < 1 || n > 2) return;
  settings.F1 = Presets[n].f1;
  settings.F2 = Presets[n].f2;
  settings.F3 = Presets[n].f3;
  ApplyItem(ItemNo::FlangerDelay);
  DrawPage();
}

void Panel::ApplyEchoPreset(int n) {
  struct Tap {
    uint16_t times, vol;
  };
  struct Echo {
    uint16_t divisor;
    Tap taps[3];
  };
  static constexpr Echo Presets[] = {
      {3, {{1, 75}, {2, 50}, {3, 25}}},
      {6, {{4, 50}, {5, 20}, {6, 10}}},
      {6, {{1, 60}, {2, 30}, {3, 10}}},
  };
  if (n < 0 || n > 2) return;
  // Each tap's delay is a fraction of the longest delay the buffers hold, namely times / divisor.
  // With divisor 3 the taps fall at 1/3, 2/3 and 3/3 of it; with divisor 6 and times 4, 5, 6 they
  // fall at 4/6, 5/6 and 6/6. Integer division can leave the last tap slightly short.
  const uint16_t longest = static_cast<uint16_t>((DelayBufferCount - 1) * DelayBufferMs);
  const uint16_t t = longest / Presets[n].divisor;
  for (int k = 0; k < 3; ++k) {
    // Taps 1..3 and 4..6 receive identical copies. The settings are only redrawn here; nothing is
    // applied to the engine.
    EchoTap tap {static_cast<uint16_t>(Presets[n].taps[k].times * t), Presets[n].taps[k].vol};
    settings.E[1 + k] = tap;
    settings.E[4 + k] = tap;
  }
  DrawPage();
}
