// One row for every field of a SettingsRecord: its kora.gf1 key, where the field lies in the
// record, the range a value must lie in, the fallback for a bad value, the default, and for
// the 80 fields the control panel edits, the panel item that shows it (number, label, step,
// bar, limits, place on the screen and what a change applies). The configuration file, the
// defaults and the panel all take these facts from here, and read and write the fields
// through whichever record they are given.
//
// Values are held as the record holds them; the file and the panel show held + shownOffset
// (k0 is held as k0 + 40 and shown as k0).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "config/settings.h"

// Where a limit comes from when it is not the fixed number beside it.
enum class Bound : uint8_t {
  Fixed,            // the number itself
  EchoDelayLimit,   // (DelayBufferCount - 1) * DelayBufferMs: the delay buffers allocated
  FlangerRange,     // F2: the flanger delay never goes below the range
  FlangerDelayCap,  // min(F1, MaxFlangerRange): the range never above the delay or 200
};

struct Limits {
  uint16_t min = 0, max = 0;
  Bound minFrom = Bound::Fixed, maxFrom = Bound::Fixed;
};

// The limits as they stand now in a record (bounds taken from its other settings, and from
// the delay buffers allocated, read at this moment).
uint16_t LowestValue(const Limits& limits, const SettingsRecord& record);
uint16_t HighestValue(const Limits& limits, const SettingsRecord& record);

constexpr uint16_t MaxFlangerRange = 200;  // F2's upper end, 20.0 ms

// How an item's bar position p follows its value v (unsigned 16-bit arithmetic).
enum class BarScale : uint8_t {
  Linear,       // p = (v - barBase) div barStep; v = barBase + barStep * p
  Logarithmic,  // 20 Hz at p = 0 to 20 kHz at p = 200, three decades: the equaliser frequencies
};

// How an item's value cell shows the number held + shownOffset, 5 characters wide.
enum class ValueText : uint8_t {
  Whole,   // a whole number, signed (only k0 can be negative)
  Tenths,  // the number divided by 10 with one decimal: held in tenths (flanger, quality)
};

// What the panel must do at once when an item's value changes; the row's target says
// which channel (0 left, 1 right), voice (0..13) or band (1..6).
enum class Applies : uint8_t {
  Nothing,        // the engine reads the value for every block (echo, digital volumes)
  ChannelVolume,  // the card volumes of the channel's seven voices
  Frequency,      // every voice's playback frequency
  VoiceVolume,    // one voice's card volume
  VoicePan,       // one voice's pan
  VoiceDelay,     // one voice's play position, lined up behind voice 0
  FlangerTable,   // the flanger's table, when the flanger is on
  BandDesign,     // one equaliser band's design
};

// A screen point; the panel's boxes place their items at offsets from these origins.
struct ScreenPoint {
  int16_t x = 0, y = 0;
};
constexpr ScreenPoint GlobalBoxOrigin {160, 40};     // " Global Params "
constexpr ScreenPoint VoicesPageOrigin {120, 200};   // " Voices "
constexpr ScreenPoint EchoPageOrigin {120, 200};     // " Echo "
constexpr ScreenPoint FlangerPageOrigin {120, 200};  // " Flanger "
constexpr ScreenPoint EqualiserPageOrigin {120, 200};  // " Equaliser "
constexpr int16_t ItemPitch = 14;  // rows of a family lie this far apart

// The panel's item numbers: the global items, then each page's families in the order its
// page lists them.
namespace ItemNo {
constexpr int LeftVolume = 1, RightVolume = 2, Frequency = 3;
constexpr int VoiceVolume = 4, VoiceBalance = 18, VoiceDelay = 32;  // + voice 0..13
constexpr int EchoVolume = 46, EchoDelay = 52;                      // + tap 0..5
constexpr int FlangerDelay = 58, FlangerRange = 59, FlangerFrequency = 60;
constexpr int BandFrequency = 61, BandQuality = 67, BandGain = 73;  // + band 0..5
constexpr int LeftDigital = 79, RightDigital = 80;
}  // namespace ItemNo

constexpr int PanelItemCount = 80;  // items 1..80

// The panel item of a field; item 0 means the panel does not show the field.
struct PanelColumns {
  uint8_t item = 0;
  const char* label = "";           // up to 4 characters
  uint16_t step = 0;                // change per click on the label
  uint16_t barWidth = 0;            // bar positions run 0..barWidth
  std::optional<Limits> limits {};  // what the panel allows when narrower than the row's range
  BarScale bar = BarScale::Linear;
  uint16_t barStep = 1, barBase = 0;
  ValueText text = ValueText::Whole;
  ScreenPoint place {};  // the item's left edge and top
  Applies applies = Applies::Nothing;
  uint8_t target = 0;  // the channel, voice or band the change applies to
};

// Where a row's field lies in a SettingsRecord: its byte offset and width (2 for the 16-bit
// fields, 1 for the 8-bit ones).
struct RecordField {
  uint16_t offset = 0;
  uint8_t bytes = 2;
};

struct SettingRow {
  const char* key = "";       // in kora.gf1: "FR", "Q1", "VA"
  const char* field = "";     // of a group line, in the file's order: "freq", "vol"...; "" for a scalar
  RecordField at {};          // where the field lies in a record
  Limits range {};            // what the file may give (held values)
  uint16_t fallback = 0;      // a bad or missing value in a line (per line for groups)
  uint16_t defaultValue = 0;  // SetDefaultSettings
  int16_t shownOffset = 0;    // the file and the panel show held + shownOffset
  const char* comment = "";   // scalar lines: the text written after the value
  PanelColumns panel {};
};

// Every row in the file's order: the scalars FR..F4, then Q1..Q6, E1..E6, V0..VD, each
// group's fields in the order of its line.
std::span<const SettingRow> SettingRows();
// The row of a key and (for group lines) a field; nullptr when there is none.
const SettingRow* FindSetting(std::string_view key, std::string_view field = "");
// The row of panel item 1..80 (the program stops on any other number).
const SettingRow& PanelItemRow(int item);
// What the panel allows for an item's row: its own limits, or else the row's range.
const Limits& PanelLimits(const SettingRow& row);

// A row's field in a record.
uint16_t SettingValue(const SettingRow& row, const SettingsRecord& record);
void SetSettingValue(const SettingRow& row, SettingsRecord& record, uint16_t value);
