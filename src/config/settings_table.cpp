/*
 * Builds, at compile time, the single table of setting rows that the header describes, and then
 * proves with static_asserts that every panel item 1..80 has exactly one row and that no two rows'
 * fields overlap. The Add functions fill the rows in file order through a shared counter, and
 * BuildTable then indexes them by panel item. At run time the table is only read: by key and
 * field, by panel item, or as a whole. LowestValue and HighestValue resolve a row's bounds against
 * a given record. SettingValue and SetSettingValue move raw bytes at each row's offset.
 */
#include "config/settings_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr int ScalarCount = 17;
// One row per scalar, then one per field of each group line: four for each band, two for each tap
// and three for each voice.
constexpr int RowCount = ScalarCount + 4 * EqBandCount + 2 * EchoTapCount + 3 * VoiceCount;

// The first item row of a box lies this far below its origin.
constexpr int16_t FirstItemY = 17;
// The equaliser's qualities and gains start lower, below its frequencies.
constexpr int16_t EqualiserLowerY = 126;

// Indexed by the loop counter k, so each key array must have at least as many entries as its group
// has members.
constexpr const char* BandKeys[] = {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6"};
constexpr const char* TapKeys[] = {"E1", "E2", "E3", "E4", "E5", "E6"};
constexpr const char* VoiceKeys[] = {"V0", "V1", "V2", "V3", "V4", "V5", "V6",
                                     "V7", "V8", "V9", "VA", "VB", "VC", "VD"};
// The first three labels name the left channel's items and the last three the right's, which is
// why the defaults below are indexed by k % 3.
constexpr const char* EchoVolumeLabels[] = {"V-L1", "V-L2", "V-L3", "V-R1", "V-R2", "V-R3"};
constexpr const char* EchoDelayLabels[] = {"D-L1", "D-L2", "D-L3", "D-R1", "D-R2", "D-R3"};
constexpr const char* BandFrequencyLabels[] = {"F-L1", "F-L2", "F-L3", "F-R1", "F-R2", "F-R3"};
constexpr const char* BandQualityLabels[] = {"Q-L1", "Q-L2", "Q-L3", "Q-R1", "Q-R2", "Q-R3"};
constexpr const char* BandGainLabels[] = {"K-L1", "K-L2", "K-L3", "K-R1", "K-R2", "K-R3"};

// Defaults of the three bands and taps of a channel (the right channel repeats the left).
constexpr uint16_t BandFrequencyDefaults[] = {12000, 200, 2000};
constexpr uint16_t BandGainDefaults[] = {12, 0, 0};  // held: -28, -40, -40
constexpr uint16_t TapDefaults[] = {100, 50, 0};     // delay and volume alike

// The fixed ceiling stored beside the EchoDelayLimit bound. HighestValue ignores it and computes
// the bound from DelayBufferCount instead, so the two differ whenever DelayBufferCount differs
// from MaxDelayBuffers.
constexpr uint16_t EchoDelayAt20Buffers = (MaxDelayBuffers - 1) * DelayBufferMs;

constexpr Limits Range(uint16_t min, uint16_t max) { return Limits {min, max}; }

// Adding an int to an int16_t yields an int, so each sum is cast back. For example,
// GlobalBoxOrigin {160, 40} at (4, 17) gives {164, 57}.
constexpr ScreenPoint At(ScreenPoint origin, int dx, int dy) {
  return ScreenPoint {static_cast<int16_t>(origin.x + dx), static_cast<int16_t>(origin.y + dy)};
}

// Where a field lies in the record: a scalar by its name, a group field by its group, the
// element's index and the field's name.
#define SCALAR_FIELD(name) RecordField {offsetof(SettingsRecord, name), sizeof(SettingsRecord::name)}
// The element's offset is the group's offset plus index whole elements plus the member's offset in
// Element. The bands and taps pass k + 1, and the voices pass k.
#define GROUP_FIELD(group, Element, index, name)                                                           \
  RecordField {static_cast<uint16_t>(offsetof(SettingsRecord, group) + sizeof(Element) * (index) +        \
                                     offsetof(Element, name)),                                            \
               sizeof(Element::name)}

// Pairs the rows with a reverse index from panel item to row, so PanelItemRow needs no search.
struct Table {
  std::array<SettingRow, RowCount> rows {};
  // Slot 0 is never written, because item 0 means the field has no panel item.
  std::array<uint8_t, PanelItemCount + 1> rowOfItem {};  // item -> index into rows
};

// Each call writes rows[n] and advances n, so the order of the assignments here is the order of
// the scalar lines in the file.
constexpr void AddScalars(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint g = GlobalBoxOrigin, f = FlangerPageOrigin;

  // On the linear bar, 44100 Hz sits at (44100 - 8000) / 500 = 72 after integer division, and
  // 64000 Hz at the end, 112.
  rows[n++] = {.key = "FR", .at = SCALAR_FIELD(FR), .range = Range(8000, 64000), .fallback = 44100,
               .defaultValue = 44100, .comment = "; Frequency (8000..64000) [Hz]",
               .panel = {.item = ItemNo::Frequency, .label = "FREQ", .step = 25, .barWidth = 112,
                         .barStep = 500, .barBase = 8000, .place = At(g, 4, FirstItemY),
                         .applies = Applies::Frequency}};
  // With barStep 4, the held value 511 maps to position 127 of 0..128. Target 0 selects the left
  // channel.
  rows[n++] = {.key = "LV", .at = SCALAR_FIELD(LV), .range = Range(0, 511), .fallback = 400, .defaultValue = 400,
               .comment = "; Left channel volume (0..511)",
               .panel = {.item = ItemNo::LeftVolume, .label = "LVOL", .step = 4, .barWidth = 128, .barStep = 4,
                         .place = At(g, 4, 31), .applies = Applies::ChannelVolume, .target = 0}};
  rows[n++] = {.key = "RV", .at = SCALAR_FIELD(RV), .range = Range(0, 511), .fallback = 400, .defaultValue = 400,
               .comment = "; Right channel volume (0..511)",
               .panel = {.item = ItemNo::RightVolume, .label = "RVOL", .step = 4, .barWidth = 128, .barStep = 4,
                         .place = At(g, 4, 45), .applies = Applies::ChannelVolume, .target = 1}};
  // This row leaves its panel item at 0, so the panel does not show it, and both fallback and
  // default stay 0.
  rows[n++] = {.key = "LP", .at = SCALAR_FIELD(LP), .range = Range(0, 1),
               .comment = "; Left channel phase (0 - normal, 1 - invert)"};
  rows[n++] = {.key = "RP", .at = SCALAR_FIELD(RP), .range = Range(0, 1),
               .comment = "; Right channel phase (0 - normal, 1 - invert)"};
  rows[n++] = {.key = "KA", .at = SCALAR_FIELD(KA), .range = Range(0, 1), .comment = "; Karaoke (0 - off, 1 - on)"};
  rows[n++] = {.key = "EC", .at = SCALAR_FIELD(EC), .range = Range(0, 1),
               .comment = "; Digital echo (0 - off, 1 - on)"};
  // No Applies is given, so a change takes effect only when the engine next reads the value.
  rows[n++] = {.key = "DL", .at = SCALAR_FIELD(DL), .range = Range(0, 100), .fallback = 100, .defaultValue = 100,
               .comment = "; Digital left channel volume (0..100) [%]",
               .panel = {.item = ItemNo::LeftDigital, .label = "LDIG", .step = 1, .barWidth = 101,
                         .place = At(g, 4, 59)}};
  rows[n++] = {.key = "DR", .at = SCALAR_FIELD(DR), .range = Range(0, 100), .fallback = 100, .defaultValue = 100,
               .comment = "; Digital right channel volume (0..100) [%]",
               .panel = {.item = ItemNo::RightDigital, .label = "RDIG", .step = 1, .barWidth = 101,
                         .place = At(g, 4, 73)}};
  // VU starts on, but a value out of range switches it off.
  rows[n++] = {.key = "VU", .at = SCALAR_FIELD(VU), .range = Range(0, 1), .fallback = 0, .defaultValue = 1,
               .comment = "; VU-meter (0 - off, 1 - on) - if Idx = 0 while playing turn it off"};
  rows[n++] = {.key = "VI", .at = SCALAR_FIELD(VI), .range = Range(0, 200), .fallback = 40, .defaultValue = 40,
               .comment = "; VU-meter stability (0..200) - too big value may slow your PC "};
  rows[n++] = {.key = "EQ", .at = SCALAR_FIELD(EQ), .range = Range(0, 1),
               .comment = "; Digital equaliser (0 - off, 1 - on)"};
  rows[n++] = {.key = "FC", .at = SCALAR_FIELD(FC), .range = Range(0, 1),
               .comment = "; Digital flanger (0 - off, 1 - on)"};

  // The panel keeps the range within the delay: the delay's floor is the range, the range's
  // ceiling the delay (and 200). The pair's limits on each other are read as they stand.
  rows[n++] = {.key = "F1", .at = SCALAR_FIELD(F1), .range = Range(0, 1000), .fallback = 100, .defaultValue = 100,
               .comment = "; Flanger delay (0..1000) [ms/10]",
               .panel = {.item = ItemNo::FlangerDelay, .label = "DEL", .step = 1, .barWidth = 100,
                         .limits = Limits {.min = 0, .max = 1000, .minFrom = Bound::FlangerRange}, .barStep = 10,
                         .text = ValueText::Tenths, .place = At(f, 4, FirstItemY),
                         .applies = Applies::FlangerTable}};
  // With F1 = 100 the panel allows the range up to 100, and with F1 = 1000 it allows up to the cap
  // of 200. On the bar, barStep 2 places 200 at position 100.
  rows[n++] = {.key = "F2", .at = SCALAR_FIELD(F2), .range = Range(0, MaxFlangerRange), .fallback = 10,
               .defaultValue = 10, .comment = "; Flanger range (0..200) [ms/10]",
               .panel = {.item = ItemNo::FlangerRange, .label = "RANG", .step = 1, .barWidth = 100,
                         .limits = Limits {.min = 0, .max = MaxFlangerRange, .maxFrom = Bound::FlangerDelayCap},
                         .barStep = 2, .text = ValueText::Tenths, .place = At(f, 4, 31),
                         .applies = Applies::FlangerTable}};
  // The value is held in tenths, so the default 10 is shown as 1.0.
  rows[n++] = {.key = "F3", .at = SCALAR_FIELD(F3), .range = Range(5, 100), .fallback = 10, .defaultValue = 10,
               .comment = "; Flanger frequency (5..100) [Hz/10]",
               .panel = {.item = ItemNo::FlangerFrequency, .label = "FREQ", .step = 1, .barWidth = 100,
                         .text = ValueText::Tenths, .place = At(f, 4, 45), .applies = Applies::FlangerTable}};
  rows[n++] = {.key = "F4", .at = SCALAR_FIELD(F4), .range = Range(0, 1), .fallback = 1, .defaultValue = 1,
               .comment = "; Flanger mix (0 - off, 1 - on)"};
}

// Q1..Q6: freq, qt, k0, type. Every band line falls back to 12000 Hz, 2.0, +12, off. A
// change of a band's frequency, quality or gain redesigns that band.
constexpr void AddBands(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint q = EqualiserPageOrigin;
  for (int k = 0; k < EqBandCount; ++k) {
    const int band = k + 1;
    const char* key = BandKeys[k];
    // Frequencies sit in the upper rows, 14 apart: band 3 (k = 2) lies at 17 + 28 = 45.
    const int16_t upper = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    // Qualities and gains share the lower rows: band 3 lies at 126 + 28 = 154.
    const int16_t lower = static_cast<int16_t>(EqualiserLowerY + ItemPitch * k);
    // The band number 1..6 identifies the band to redesign, not its index k.
    const auto target = static_cast<uint8_t>(band);

    // The fourth band (k = 3) reuses the first band's default of 12000 Hz, because k % 3 = 0.
    rows[n++] = {.key = key, .field = "freq", .at = GROUP_FIELD(Q, EqBand, band, freq), .range = Range(20, 20000),
                 .fallback = 12000, .defaultValue = BandFrequencyDefaults[k % 3],
                 .panel = {.item = static_cast<uint8_t>(ItemNo::BandFrequency + k), .label = BandFrequencyLabels[k],
                           .step = 20, .barWidth = 200, .bar = BarScale::Logarithmic, .place = At(q, 104, upper),
                           .applies = Applies::BandDesign, .target = target}};
    // The range 8..500 is held in tenths and shown as 0.8..50.0. On the bar, barStep 5 places 500
    // at position 100.
    rows[n++] = {.key = key, .field = "qt", .at = GROUP_FIELD(Q, EqBand, band, qt), .range = Range(8, 500),
                 .fallback = 20, .defaultValue = 20,
                 .panel = {.item = static_cast<uint8_t>(ItemNo::BandQuality + k), .label = BandQualityLabels[k],
                           .step = 1, .barWidth = 100, .barStep = 5, .text = ValueText::Tenths,
                           .place = At(q, 4, lower), .applies = Applies::BandDesign, .target = target}};
    // barWidth 61 gives one bar position for each held value 0..60. The fallback of 52 is the +12
    // that the comment above names.
    rows[n++] = {.key = key, .field = "k0", .at = GROUP_FIELD(Q, EqBand, band, k0), .range = Range(0, 60),
                 .fallback = 52, .defaultValue = BandGainDefaults[k % 3], .shownOffset = -K0Offset,
                 .panel = {.item = static_cast<uint8_t>(ItemNo::BandGain + k), .label = BandGainLabels[k],
                           .step = 1, .barWidth = 61, .place = At(q, 200, lower), .applies = Applies::BandDesign,
                           .target = target}};
    // The type has no panel item, so it is set only from the file or from its default of 0.
    rows[n++] = {.key = key, .field = "type", .at = GROUP_FIELD(Q, EqBand, band, type), .range = Range(0, 4)};
  }
}

// E1..E6: vol, del (the line's order; the record holds del first). A tap line falls back to
// full volume and no delay. The engine reads the taps for every block.
constexpr void AddTaps(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint e = EchoPageOrigin;
  for (int k = 0; k < EchoTapCount; ++k) {
    const int tap = k + 1;
    const char* key = TapKeys[k];
    const int16_t y = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    // The defaults 100, 50, 0 repeat for the right channel's three taps, and the fallback is full
    // volume whatever the tap.
    rows[n++] = {.key = key, .field = "vol", .at = GROUP_FIELD(E, EchoTap, tap, vol), .range = Range(0, 100),
                 .fallback = 100, .defaultValue = TapDefaults[k % 3],
                 .panel = {.item = static_cast<uint8_t>(ItemNo::EchoVolume + k), .label = EchoVolumeLabels[k],
                           .step = 1, .barWidth = 100, .place = At(e, 4, y)}};
    // The panel ceiling follows the delay buffers allocated at that moment, through HighestValue.
    // The fixed max is the one stored beside it.
    rows[n++] = {.key = key, .field = "del", .at = GROUP_FIELD(E, EchoTap, tap, del),
                 .range = Limits {.min = 0, .max = EchoDelayAt20Buffers, .maxFrom = Bound::EchoDelayLimit},
                 .fallback = 0, .defaultValue = TapDefaults[k % 3],
                 .panel = {.item = static_cast<uint8_t>(ItemNo::EchoDelay + k), .label = EchoDelayLabels[k],
                           .step = 4, .barWidth = 100, .barStep = 20, .place = At(e, 204, y)}};
  }
}

// V0..VD: vol, bal, del. V0..V6 play the left channel from the left, V7..VD the right one
// from the right; by default only V0 and V7 sound. A voice line falls back to full volume
// on its own side without delay.
constexpr void AddVoices(std::array<SettingRow, RowCount>& rows, int& n) {
  const ScreenPoint v = VoicesPageOrigin;
  for (int k = 0; k < VoiceCount; ++k) {
    const char* key = VoiceKeys[k];
    const int16_t y = static_cast<int16_t>(FirstItemY + ItemPitch * k);
    // Balance runs 0..15: the left voices V0..V6 sit at 0 and the right voices V7..VD at 15.
    const uint16_t side = k < 7 ? 0 : 15;
    // The only voices that sound by default are V0 and V7, the first of each side.
    const uint16_t volume = k == 0 || k == 7 ? 100 : 0;
    const auto target = static_cast<uint8_t>(k);
    // Voice 0 is playback's timing reference: the panel keeps its delay at 0.
    const std::optional<Limits> delayLimits = k == 0 ? std::optional(Range(0, 0)) : std::nullopt;
    // With barStep 2, a volume of 100 sits at position 50 of 0..51.
    rows[n++] = {.key = key, .field = "vol", .at = GROUP_FIELD(V, VoiceSetting, k, vol), .range = Range(0, 100),
                 .fallback = 100, .defaultValue = volume,
                 .panel = {.item = static_cast<uint8_t>(ItemNo::VoiceVolume + k), .label = "VOL", .step = 2,
                           .barWidth = 51, .barStep = 2, .place = At(v, 4, y), .applies = Applies::VoiceVolume,
                           .target = target}};
    // barWidth 16 gives one bar position for each balance step 0..15.
    rows[n++] = {.key = key, .field = "bal", .at = GROUP_FIELD(V, VoiceSetting, k, bal), .range = Range(0, 15),
                 .fallback = side, .defaultValue = side,
                 .panel = {.item = static_cast<uint8_t>(ItemNo::VoiceBalance + k), .label = "BAL", .step = 1,
                           .barWidth = 16, .place = At(v, 152, y), .applies = Applies::VoicePan, .target = target}};
    // With barStep 8, a delay of 400 sits at position 50.
    rows[n++] = {.key = key, .field = "del", .at = GROUP_FIELD(V, VoiceSetting, k, del), .range = Range(0, 400),
                 .fallback = 0, .defaultValue = 0,
                 .panel = {.item = static_cast<uint8_t>(ItemNo::VoiceDelay + k), .label = "DEL", .step = 4,
                           .barWidth = 50, .limits = delayLimits, .barStep = 8, .place = At(v, 265, y),
                           .applies = Applies::VoiceDelay, .target = target}};
  }
}

#undef SCALAR_FIELD
#undef GROUP_FIELD

constexpr Table BuildTable() {
  Table t;
  int n = 0;
  AddScalars(t.rows, n);
  AddBands(t.rows, n);
  AddTaps(t.rows, n);
  AddVoices(t.rows, n);
  // Rows whose item is 0 are skipped. A repeated item would keep the last row, but
  // ItemsAreComplete rejects any repeat at compile time.
  for (int i = 0; i < RowCount; ++i) {
    if (t.rows[i].panel.item != 0) t.rowOfItem[t.rows[i].panel.item] = static_cast<uint8_t>(i);
  }
  return t;
}

// Because the table is constexpr, the checks below run at compile time and the lookups read data
// that is already built.
constexpr Table TheTable = BuildTable();

// Every item 1..80 belongs to exactly one row, and every item edits a 16-bit field.
constexpr bool ItemsAreComplete() {
  std::array<int, PanelItemCount + 1> seen {};
  for (const SettingRow& row : TheTable.rows) {
    if (row.panel.item == 0) continue;
    // The range check comes before the seen[row.panel.item] access, so an item above 80 fails the
    // check instead of indexing past the array.
    if (row.panel.item > PanelItemCount || row.at.bytes != sizeof(uint16_t)) return false;
    ++seen[row.panel.item];
  }
  for (int item = 1; item <= PanelItemCount; ++item) {
    // A count of 0 means an item has no row, and a count of 2 or more means BuildTable's reverse
    // index would keep only one of them.
    if (seen[item] != 1) return false;
  }
  return true;
}
static_assert(ItemsAreComplete());

// Every field lies inside the record, and no two rows share one.
constexpr bool FieldsAreDistinct() {
  for (int i = 0; i < RowCount; ++i) {
    const RecordField& a = TheTable.rows[i].at;
    // The widths are limited to 1 or 2 because those are the only widths SettingValue and
    // SetSettingValue handle.
    if (a.offset + a.bytes > sizeof(SettingsRecord) || (a.bytes != 1 && a.bytes != 2)) return false;
    for (int j = 0; j < i; ++j) {
      const RecordField& b = TheTable.rows[j].at;
      // This tests half-open byte ranges. Bytes 4..5 against bytes 5..6 give 4 < 7 and 5 < 6, so
      // they overlap. Comparing with earlier rows only tests each pair once.
      if (a.offset < b.offset + b.bytes && b.offset < a.offset + a.bytes) return false;
    }
  }
  return true;
}
static_assert(FieldsAreDistinct());

// The result depends on the moment of the call: it reads the record's F1 or F2, or the current
// DelayBufferCount.
uint16_t BoundNow(Bound from, uint16_t fixed, const SettingsRecord& record) {
  switch (from) {
    case Bound::Fixed: return fixed;
    case Bound::EchoDelayLimit: return static_cast<uint16_t>((DelayBufferCount - 1) * DelayBufferMs);
    case Bound::FlangerRange: return record.F2;
    case Bound::FlangerDelayCap: return std::min(record.F1, MaxFlangerRange);
  }
  // Reached only by a Bound value outside its enumerators, and then the fixed number is returned.
  return fixed;
}

}  // namespace

uint16_t LowestValue(const Limits& limits, const SettingsRecord& record) {
  return BoundNow(limits.minFrom, limits.min, record);
}

uint16_t HighestValue(const Limits& limits, const SettingsRecord& record) {
  return BoundNow(limits.maxFrom, limits.max, record);
}

// The span views the static table, so it stays valid for the whole run.
std::span<const SettingRow> SettingRows() { return TheTable.rows; }

// This is a linear search. Scalar rows hold an empty field, so they match the default field. A
// group key needs its field, because its rows share the key.
const SettingRow* FindSetting(std::string_view key, std::string_view field) {
  for (const SettingRow& row : TheTable.rows) {
    if (key == row.key && field == row.field) return &row;
  }
  return nullptr;
}

// Any number outside 1..80 ends the program instead of reading the unused slot 0 or past the
// index.
const SettingRow& PanelItemRow(int item) {
  if (item < 1 || item > PanelItemCount) std::abort();
  return TheTable.rows[TheTable.rowOfItem[item]];
}

// A row without panel limits of its own is bounded by its file range. Fixed values need no record,
// but any other bound must still be resolved through LowestValue and HighestValue.
const Limits& PanelLimits(const SettingRow& row) { return row.panel.limits ? *row.panel.limits : row.range; }

// The fields are read and written as bytes of the record: the table's checks above keep
// every offset on a field of the width the row gives.
uint16_t SettingValue(const SettingRow& row, const SettingsRecord& record) {
  // The field is located by the row's byte offset from the record's start, not by member name.
  const auto* at = reinterpret_cast<const unsigned char*>(&record) + row.at.offset;
  // A one-byte field is widened to 16 bits with no sign.
  if (row.at.bytes == 1) return *at;
  uint16_t value = 0;
  // memcpy reads the two bytes in the host's byte order without depending on their alignment.
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A one-byte field keeps only the low byte, so 300 is stored as 44. Callers are expected to keep
// values within the row's limits.
void SetSettingValue(const SettingRow& row, SettingsRecord& record, uint16_t value) {
  auto* at = reinterpret_cast<unsigned char*>(&record) + row.at.offset;
  if (row.at.bytes == 1) {
    *at = static_cast<uint8_t>(value);
  } else {
    std::memcpy(at, &value, sizeof value);
  }
}
