#include "config/config_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "config/settings.h"
#include "config/settings_table.h"
#include "config/text_lines.h"
#include "host/files.h"
#include "host/user_paths.h"

namespace {

constexpr const char* ConfigFileName = "kora.gf1";
constexpr size_t ScalarColumn = 9;  // comments of value lines start here
constexpr const char* Separator = ";---------------------------------------------------------";
constexpr const char* Indent = "         ";

// --- numbers -------------------------------------------------------------------------

// The run of decimal digits at the start of text; nothing when the run is empty. Numbers
// too large for any field saturate, so they still fail every range test as a whole.
std::optional<uint64_t> LeadingDigits(std::string_view text) {
  constexpr uint64_t Saturated = 1'000'000'000'000ULL;
  size_t i = 0;
  uint64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > Saturated) value = Saturated;
    ++i;
  }
  if (i == 0) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A signed field of a group line: leading blanks, an optional sign, then decimal digits or
// "$" and hexadecimal digits, and nothing else. Decimal numbers must fit 32 signed bits;
// hexadecimal ones may use all 32 bits and read as their two's-complement value, as the
// original reader took them.
std::optional<int64_t> ParseSignedField(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return std::nullopt;
    uint64_t bits = 0;
    for (; i < text.size(); ++i) {
      int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      bits = bits << 4 | static_cast<uint64_t>(digit);
      if (bits > 0xFFFFFFFFULL) return std::nullopt;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(bits));
  } else {
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
      if (value > 2147483648LL) return std::nullopt;
    }
    if (value == 2147483648LL && !negative) return std::nullopt;
  }
  return negative ? -value : value;
}

struct FieldRange {
  int64_t min, max;
};

// Cuts the leading fields of a group value at commas and converts the trailing one.
// fields[i] keeps its fallback unless the line supplies a valid value within ranges[i].
void ParseGroupValue(std::string_view text, const std::vector<FieldRange>& ranges,
                     std::vector<int64_t>& fields) {
  size_t leading = ranges.size() - 1;
  for (size_t f = 0; f < leading; ++f) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    std::optional<int64_t> value = ParseSignedField(text.substr(0, comma));
    if (value && *value >= ranges[f].min && *value <= ranges[f].max) fields[f] = *value;
    text.remove_prefix(comma + 1);
  }
  std::optional<uint64_t> last = LeadingDigits(text);
  if (last && static_cast<int64_t>(*last) <= ranges[leading].max &&
      static_cast<int64_t>(*last) >= ranges[leading].min) {
    fields[leading] = static_cast<int64_t>(*last);
  }
}

// A Q, E or V line: its rows in the line's order, from first to last.
void ReadGroupLine(std::span<const SettingRow> rows, std::string_view text, SettingsRecord& record) {
  std::vector<FieldRange> ranges;
  std::vector<int64_t> fields;
  for (const SettingRow& row : rows) {
    ranges.push_back(
        {LowestValue(row.range, record) + row.shownOffset, HighestValue(row.range, record) + row.shownOffset});
    fields.push_back(row.fallback + row.shownOffset);
  }
  ParseGroupValue(text, ranges, fields);
  for (size_t f = 0; f < rows.size(); ++f) {
    SetSettingValue(rows[f], record, static_cast<uint16_t>(fields[f] - rows[f].shownOffset));
  }
}

// The rows of the line with this key: one for a scalar, the group's fields for Q, E and V.
std::span<const SettingRow> RowsOfKey(std::string_view key) {
  std::span<const SettingRow> rows = SettingRows();
  auto first = std::find_if(rows.begin(), rows.end(), [&](const SettingRow& r) { return key == r.key; });
  auto last = std::find_if(first, rows.end(), [&](const SettingRow& r) { return key != r.key; });
  return {first, last};
}

bool IsScalar(const SettingRow& row) { return *row.field == '\0'; }

}  // namespace

void ReadConfigLine(std::string_view line, SettingsRecord& record) {
  if (line.size() < 2) return;
  std::string_view key = line.substr(0, 2);
  // The third character is taken as the "=" whatever it is.
  std::string_view value = line.size() > 3 ? line.substr(3) : std::string_view();
  std::span<const SettingRow> rows = RowsOfKey(key);
  if (rows.empty()) return;
  if (IsScalar(rows[0])) {
    const SettingRow& row = rows[0];
    uint64_t n = LeadingDigits(value).value_or(0);
    bool inRange = n >= LowestValue(row.range, record) && n <= HighestValue(row.range, record);
    SetSettingValue(row, record, inRange ? static_cast<uint16_t>(n) : row.fallback);
  } else {
    ReadGroupLine(rows, value, record);
  }
}

void ApplyBandRule(SettingsRecord& record) {
  for (int band : {3, 2}) {
    for (int b : {band, band + 3}) {
      if (record.Q[b].k0 != 0 && record.Q[b - 1].k0 == 0) record.Q[b].k0 = 0;
    }
  }
}

// --- the file as written -------------------------------------------------------------

namespace {

void AddLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

void AddScalar(std::string& out, const SettingRow& row, const SettingsRecord& record) {
  std::string line = std::string(row.key) + "=" + std::to_string(SettingValue(row, record));
  if (line.size() < ScalarColumn) line.resize(ScalarColumn, ' ');
  AddLine(out, line + row.comment);
}

// Every line of a group: the key, "=", then the fields separated by ",".
void AddGroupLines(std::string& out, char group, const SettingsRecord& record) {
  std::string line;
  std::string_view key;
  for (const SettingRow& row : SettingRows()) {
    if (row.key[0] != group || IsScalar(row)) continue;
    if (key != row.key) {
      if (!line.empty()) AddLine(out, line);
      key = row.key;
      line = std::string(key) + "=";
    } else {
      line += ",";
    }
    line += std::to_string(int {SettingValue(row, record)} + row.shownOffset);
  }
  if (!line.empty()) AddLine(out, line);
}

void AddComment(std::string& out, std::string_view text) { AddLine(out, std::string(Indent) + std::string(text)); }

}  // namespace

std::string ConfigText(const SettingsRecord& record) {
  std::string out;
  AddLine(out, ";If you changed this values and forgot original just delete this file");
  AddLine(out, ";NOTE !!! If your PC is too slow Idx=0 while playing");
  AddLine(out, ";         Try change VU, VI or FR values");
  for (const SettingRow& row : SettingRows()) {
    if (!IsScalar(row)) continue;
    AddScalar(out, row, record);
    if (row.key == std::string_view("FR")) {
      AddComment(out, "; Most computers are too slow for playing faster than 48000 Hz");
    } else if (row.key == std::string_view("RV")) {
      AddComment(out, "; Volume is in linear scale");
    }
  }
  AddLine(out, Separator);
  AddComment(out, "; Equaliser Q1..Q3 for left channel, Q4..Q6 for right channel");
  AddComment(out, "; Equaliser parameters : Qx=freq,qt,k0,type");
  AddComment(out, ";    freq : equaliser frequency [Hz]");
  AddComment(out, ";    qt   : equaliser quality [q/10]");
  AddComment(out, ";    k0   : equaliser amplification");
  AddComment(out, ";    type : equaliser type");
  AddGroupLines(out, 'Q', record);
  AddLine(out, Separator);
  AddComment(out, "; Echo E1..E3 for left channel, E4..E6 for right channel");
  AddComment(out, "; Echo parameters : Ex=vol,del");
  AddComment(out, ";    vol : echo volume in percent");
  AddComment(out, ";    del : echo delay (0..????" ") [ms]");
  AddGroupLines(out, 'E', record);
  AddLine(out, Separator);
  AddComment(out, "; Voices V0..V6 playing left channel, V7..VD right channel");
  AddComment(out, "; Voice parameters : Vx=vol,bal,del");
  AddComment(out, ";    vol : voice volume in percent of LV or RV");
  AddComment(out, ";    bal : voice balance (0 - left, 15 - right)");
  AddComment(out, ";    del : voice delay (0..400) [ms]");
  AddComment(out, "; WARNING !!! Voice 0 must have delay = 0");
  AddGroupLines(out, 'V', record);
  return out;
}

// --- loading and saving --------------------------------------------------------------

namespace {
std::string chosenConfigFile;  // empty: kora.gf1 in the settings' directory

// The user's settings directory may not exist before the first save (a first start
// saves a fresh file).
void PrepareSettingsDirectory() {
  if (chosenConfigFile.empty()) MakeDirectories(SettingsDirectory());
}
}  // namespace

void UseConfigFile(std::string_view path) { chosenConfigFile = path; }

std::string ConfigFilePath() {
  if (!chosenConfigFile.empty()) return chosenConfigFile;
  return SettingsDirectory() + ConfigFileName;
}

void LoadConfigFile(std::string_view path, SettingsRecord& record) {
  SetDefaultSettings(record);
  if (!ReadTextLines(path, [&record](const std::string& line) { ReadConfigLine(line, record); })) {
    SaveConfigFile(path, record);
  }
  ApplyBandRule(record);
}

void SaveConfigFile(std::string_view path, const SettingsRecord& record) {
  // False on a read-only medium: nothing changes, nothing is said.
  WriteTextFile(path, ConfigText(record));
}

void LoadConfig(SettingsRecord& record) {
  PrepareSettingsDirectory();
  LoadConfigFile(ConfigFilePath(), record);
}

void SaveConfig(const SettingsRecord& record) {
  PrepareSettingsDirectory();
  SaveConfigFile(ConfigFilePath(), record);
}
