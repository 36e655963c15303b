#include "config/settings_table.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int ScalarCount = 17;
constexpr int RowCount = ScalarCount + 4 * EqBandCount + 2 * EchoTapCount + 3 * VoiceCount;

// The first item row of a box lies this far below its origin.
constexpr int16_t FirstItemY = 17;
// The equaliser's qualities and gains start lower, below its frequencies.
constexpr int16_t EqualiserLowerY = 126;

constexpr const char* BandKeys[] = {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"};
constexpr const char* TapKeys[] = {"E1", "E2", "E3", "E4", "E5", "E6"};
constexpr const char* VoiceKeys[] = {"V0", "V1", "V2", "V3", "V4", "V5", "V6",
                                     "V7", "V8", "V9", "VA", "VB", "VC", "VD"};
constexpr const char* EchoVolumeLabels[] = {"V-L1", "V-L2", "V-L3", "V-R1", "V-R2", "V-R3"};
constexpr const char* EchoDelayLabels[] = {"D-L1", "D-L2", "D-L3", "D-R1", "D-R2", "D-R3"};
constexpr const char* BandFrequencyLabels[] = {"F-L1", "F-L2", "F-L3", "F-R1", "F-R2", "F-R3"};
constexpr const char* BandQualityLabels[] = {"Q-L1", "Q-L2", "Q-L3", "Q-R1", "Q-R2", "Q-R3"};
constexpr const char* BandGainLabels[] = {"K-L1", "K-L2", "K-L3", "K-R1", "K-R2", "K-R3"};

// Defaults of the three bands and taps of a channel (the right channel repeats the left).
constexpr uint16_t BandFrequencyDefaults[] = {12000, 200, 2000};
constexpr uint16_t BandGainDefaults[] = {12, 0, 0};  // held: -28, -40, -40
constexpr uint16_t TapDefaults[] = {100, 50, 0};     // delay and volume alike

constexpr uint16_t EchoDelayAt20Buffers = (MaxDelayBuffers - 1) * DelayBufferMs;

constexpr Limits Range(uint16_t min, uint16_t max) { return Limits {min, max}; }

constexpr ScreenPoint At(ScreenPoint origin, int dx, int dy) {
  return ScreenPoint {static_cast<int16_t>(origin.x + dx), static_cast<int16_t>(origin.y + dy)};
}

constexpr SettingRow Wide(const char* key, const char* field, uint16_t* value, Limits range,
                          uint16_t fallback, uint16_t defaultValue, const char* comment = "") {
  return SettingRow {key, field, value, nullptr, range, fallback, defaultValue, 0, comment, {}};
}

constexpr SettingRow Narrow(const char* key, const char* field, uint8_t* value, Limits range,
                            uint16_t fallback, uint16_t defaultValue, const char* comment = "") {
  return SettingRow {key, field, nullptr, value, range, fallback, defaultValue, 0, comment, {}};
}

// A panel item whose limits are the row's range and whose bar is linear.
constexpr SettingRow WithItem(SettingRow row, int item, const char* label, uint16_t step, uint16_t barWidth,
                              uint16_t barStep, ScreenPoint place) {
  row.panel = PanelColumns {static_cast<uint8_t>(item), label, step, barWidth, row.range, BarScale::Linear,
                            barStep, 0, ValueText::Whole, place};
  return row;
}

constexpr SettingRow InTenths(SettingRow row) {
  row.panel.text = ValueText::Tenths;
  return row;
}

struct Table {
  std::array<SettingRow, RowCount> rows {};
  std::array<uint8_t, PanelItemCount + 1> rowOfItem {};  // item -> index into rows
};

constexpr void AddScalars(std::array<SettingRow, RowCount>& rows, int& n) {
  SettingsRecord& s = Settings;
  const ScreenPoint g = GlobalBoxOrigin, f = FlangerPageOrigin;

  SettingRow fr = Wide("FR", "", &s.FR, Range(8000, 64000), 44100, 44100, "; Frequency (8000..64000) [Hz]");
  fr = WithItem(fr, 3, "FREQ", 25, 112, 500, At(g, 4, FirstItemY));
  fr.panel.barBase = 8000;
  rows[n++] = fr;
  rows[n++] = WithItem(Wide("LV", "", &s.LV, Range(0, 511), 400, 400, "; Left channel volume (0..511)"), 1, "LVOL",
                       4, 128, 4, At(g, 4, 31));
  rows[n++] = WithItem(Wide("RV", "", &s.RV, Range(0, 511), 400, 400, "; Right channel volume (0..511)"), 2,
                       "RVOL", 4, 128, 4, At(g, 4, 45));
  rows[n++] = Narrow("LP", "", &s.LP, Range(0, 1), 0, 0, "; Left channel phase (0 - normal, 1 - invert)");
  rows[n++] = Narrow("RP", "", &s.RP, Range(0, 1), 0, 0, "; Right channel phase (0 - normal, 1 - invert)");
  rows[n++] = Narrow("KA", "", &s.KA, Range(0, 1), 0, 0, "; Karaoke (0 - off, 1 - on)");
  rows[n++] = Narrow("EC", "", &s.EC, Range(0, 1), 0, 0, "; Digital echo (0 - off, 1 - on)");
  rows[n++] = WithItem(
      Wide("DL", "", &s.DL, Range(0, 100), 100, 100, "; Digital left channel volume (0..100) [%]"), 79, "LDIG", 1,
      101, 1, At(g, 4, 59));
  rows[n++] = WithItem(
      Wide("DR", "", &s.DR, Range(0, 100), 100, 100, "; Digital right channel volume (0..100) [%]"), 80, "RDIG", 1,
      101, 1, At(g, 4, 73));
  // VU starts on, but a value out of range switches it off.
  rows[n++] = Narrow("VU", "", &s.VU, Range(0, 1), 0, 1,
                     "; VU-meter (0 - off, 1 - on) - if Idx = 0 while playing turn it off");
  rows[n++] = Narrow("VI", "", &s.VI, Range(0, 200), 40, 40,
                     "; VU-meter stability (0..200) - too big value may slow your PC ");
  rows[n++] = Narrow("EQ", "", &s.EQ, Range(0, 1), 0, 0, "; Digital equaliser (0 - off, 1 - on)");
  rows[n++] = Narrow("FC", "", &s.FC, Range(0, 1), 0, 0, "; Digital flanger (0 - off, 1 - on)");

  // The panel keeps the range within the delay: the delay's floor is the range, the range's
  // ceiling the delay (and 200).
  SettingRow f1 = InTenths(
      WithItem(Wide("F1", "", &s.F1, Range(0, 1000), 100, 100, "; Flanger delay (0..1000) [ms/10]"), 58, "DEL", 1,
               100, 10, At(f, 4, FirstItemY)));
  f1.panel.limits.minFrom = Bound::FlangerRange;
  rows[n++] = f1;
  SettingRow f2 = InTenths(WithItem(Wide("F2", "", &s.F2, Range(0, MaxFlangerRange), 10, 10,
                                         "; Flanger range (0..200) [ms/10]"),
                                    59, "RANG", 1, 100, 2, At(f, 4, 31)));
  f2.panel.limits.maxFrom = Bound::FlangerDelayCap;
  rows[n++] = f2;
  rows[n++] = InTenths(
      WithItem(Wide("F3", "", &s.F3, Range(5, 100), 10, 10, "; Flanger frequency (5..100) [Hz/10]"), 60, "FREQ", 1,
               100, 1, At(f, 4, 45)));
  rows[n++] = Narrow("F4", "", &s.F4, Range(0, 1), 1, 1, "; Flanger mix (0 - off, 1 - on)");
}

// Q1..Q6: freq, qt, k0, type. Every band line falls back to 12000 Hz, 2.0, +12, off.
constexpr void AddBands(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint q = EqualiserPageOrigin;
  for (int k = 0; k < EqBandCount; ++k) {
    EqBand& band = Settings.Q[k + 1];
    const char* key = BandKeys[k];
    const int16_t upper = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    const int16_t lower = static_cast<int16_t>(EqualiserLowerY + ItemPitch * k);

    SettingRow freq =
        WithItem(Wide(key, "freq", &band.freq, Range(20, 20000), 12000, BandFrequencyDefaults[k % 3]), 61 + k,
                 BandFrequencyLabels[k], 20, 200, 1, At(q, 104, upper));
    freq.panel.bar = BarScale::Logarithmic;
    rows[n++] = freq;
    rows[n++] = InTenths(WithItem(Wide(key, "qt", &band.qt, Range(8, 500), 20, 20), 67 + k,
                                  BandQualityLabels[k], 1, 100, 5, At(q, 4, lower)));
    SettingRow k0 = WithItem(Wide(key, "k0", &band.k0, Range(0, 60), 52, BandGainDefaults[k % 3]), 73 + k,
                             BandGainLabels[k], 1, 61, 1, At(q, 200, lower));
    k0.shownOffset = -K0Offset;
    rows[n++] = k0;
    rows[n++] = Narrow(key, "type", &band.type, Range(0, 4), 0, 0);
  }
}

// E1..E6: vol, del (the line's order; the record holds del first). A tap line falls back to
// full volume and no delay.
constexpr void AddTaps(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint e = EchoPageOrigin;
  for (int k = 0; k < EchoTapCount; ++k) {
    EchoTap& tap = Settings.E[k + 1];
    const char* key = TapKeys[k];
    const int16_t y = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    rows[n++] = WithItem(Wide(key, "vol", &tap.vol, Range(0, 100), 100, TapDefaults[k % 3]), 46 + k,
                         EchoVolumeLabels[k], 1, 100, 1, At(e, 4, y));
    SettingRow del = Wide(key, "del", &tap.del, Range(0, EchoDelayAt20Buffers), 0, TapDefaults[k % 3]);
    del.range.maxFrom = Bound::EchoDelayLimit;
    rows[n++] = WithItem(del, 52 + k, EchoDelayLabels[k], 4, 100, 20, At(e, 204, y));
  }
}

// V0..VD: vol, bal, del. V0..V6 play the left channel from the left, V7..VD the right one
// from the right; by default only V0 and V7 sound. A voice line falls back to full volume
// on its own side without delay.
constexpr void AddVoices(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint v = VoicesPageOrigin;
  for (int k = 0; k < VoiceCount; ++k) {
    VoiceSetting& voice = Settings.V[k];
    const char* key = VoiceKeys[k];
    const int16_t y = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    const uint16_t side = k < 7 ? 0 : 15;
    const uint16_t volume = k == 0 || k == 7 ? 100 : 0;
    rows[n++] = WithItem(Wide(key, "vol", &voice.vol, Range(0, 100), 100, volume), 4 + k, "VOL", 2, 51, 2,
                         At(v, 4, y));
    rows[n++] = WithItem(Wide(key, "bal", &voice.bal, Range(0, 15), side, side), 18 + k, "BAL", 1, 16, 1,
                         At(v, 152, y));
    SettingRow del = WithItem(Wide(key, "del", &voice.del, Range(0, 400), 0, 0), 32 + k, "DEL", 4, 50, 8,
                              At(v, 265, y));
    // Voice 0 is playback's timing reference: the panel keeps its delay at 0.
    if (k == 0) del.panel.limits.max = 0;
    rows[n++] = del;
  }
}

constexpr Table BuildTable() {
  Table t;
  int n = 0;
  AddScalars(t.rows, n);
  AddBands(t.rows, n);
  AddTaps(t.rows, n);
  AddVoices(t.rows, n);
  for (int i = 0; i < RowCount; ++i) {
    if (t.rows[i].panel.item != 0) t.rowOfItem[t.rows[i].panel.item] = static_cast<uint8_t>(i);
  }
  return t;
}

constexpr Table table = BuildTable();

// Every item 1..80 belongs to exactly one row, and every item edits a 16-bit field.
constexpr bool ItemsAreComplete() {
  std::array<int, PanelItemCount + 1> seen {};
  for (const SettingRow& row : table.rows) {
    if (row.panel.item == 0) continue;
    // Asked of narrow, which is null for every item row: the address of a field of a
    // global is no constant expression to compare under the sanitizers.
    if (row.panel.item > PanelItemCount || row.narrow != nullptr) return false;
    ++seen[row.panel.item];
  }
  for (int item = 1; item <= PanelItemCount; ++item) {
    if (seen[item] != 1) return false;
  }
  return true;
}
static_assert(ItemsAreComplete());

uint16_t BoundNow(Bound from, uint16_t fixed) {
  switch (from) {
    case Bound::Fixed: return fixed;
    case Bound::EchoDelayLimit: return static_cast<uint16_t>((DelayBufferCount - 1) * DelayBufferMs);
    case Bound::FlangerRange: return Settings.F2;
    case Bound::FlangerDelayCap: return std::min(Settings.F1, MaxFlangerRange);
  }
  return fixed;
}

}  // namespace

uint16_t LowestValue(const Limits& limits) { return BoundNow(limits.minFrom, limits.min); }

uint16_t HighestValue(const Limits& limits) { return BoundNow(limits.maxFrom, limits.max); }

std::span<const SettingRow> SettingRows() { return table.rows; }

const SettingRow* FindSetting(std::string_view key, std::string_view field) {
  for (const SettingRow& row : table.rows) {
    if (key == row.key && field == row.field) return &row;
  }
  return nullptr;
}

const SettingRow& PanelItemRow(int item) {
  if (item < 1 || item > PanelItemCount) std::abort();
  return table.rows[table.rowOfItem[item]];
}

uint16_t SettingValue(const SettingRow& row) { return row.wide ? *row.wide : *row.narrow; }

void SetSettingValue(const SettingRow& row, uint16_t value) {
  if (row.wide) {
    *row.wide = value;
  } else {
    *row.narrow = static_cast<uint8_t>(value);
  }
}
