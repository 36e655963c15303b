#include "config/config_file.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "config/settings.h"
#include "config/text_lines.h"
#include "core/program_directory.h"
#include "host/files.h"

namespace {

constexpr const char* ConfigFileName = "kora.gf1";
constexpr size_t ScalarColumn = 9;  // comments of value lines start here
constexpr const char* Separator = ";---------------------------------------------------------";
constexpr const char* Indent = "         ";

// --- scalar keys ---------------------------------------------------------------------

struct ScalarKey {
  const char* key;
  uint32_t min, max, fallback;
  uint16_t SettingsRecord::*wide;   // one of the two is set
  uint8_t SettingsRecord::*narrow;
  const char* comment;
};

const ScalarKey ScalarKeys[] = {
    {"FR", 8000, 64000, 44100, &SettingsRecord::FR, nullptr, "; Frequency (8000..64000) [Hz]"},
    {"LV", 0, 511, 400, &SettingsRecord::LV, nullptr, "; Left channel volume (0..511)"},
    {"RV", 0, 511, 400, &SettingsRecord::RV, nullptr, "; Right channel volume (0..511)"},
    {"LP", 0, 1, 0, nullptr, &SettingsRecord::LP, "; Left channel phase (0 - normal, 1 - invert)"},
    {"RP", 0, 1, 0, nullptr, &SettingsRecord::RP, "; Right channel phase (0 - normal, 1 - invert)"},
    {"KA", 0, 1, 0, nullptr, &SettingsRecord::KA, "; Karaoke (0 - off, 1 - on)"},
    {"EC", 0, 1, 0, nullptr, &SettingsRecord::EC, "; Digital echo (0 - off, 1 - on)"},
    {"DL", 0, 100, 100, &SettingsRecord::DL, nullptr, "; Digital left channel volume (0..100) [%]"},
    {"DR", 0, 100, 100, &SettingsRecord::DR, nullptr, "; Digital right channel volume (0..100) [%]"},
    // VU defaults to 1, but a value out of range switches it off.
    {"VU", 0, 1, 0, nullptr, &SettingsRecord::VU,
     "; VU-meter (0 - off, 1 - on) - if Idx = 0 while playing turn it off"},
    {"VI", 0, 200, 40, nullptr, &SettingsRecord::VI,
     "; VU-meter stability (0..200) - too big value may slow your PC "},
    {"EQ", 0, 1, 0, nullptr, &SettingsRecord::EQ, "; Digital equaliser (0 - off, 1 - on)"},
    {"FC", 0, 1, 0, nullptr, &SettingsRecord::FC, "; Digital flanger (0 - off, 1 - on)"},
    {"F1", 0, 1000, 100, &SettingsRecord::F1, nullptr, "; Flanger delay (0..1000) [ms/10]"},
    {"F2", 0, 200, 10, &SettingsRecord::F2, nullptr, "; Flanger range (0..200) [ms/10]"},
    {"F3", 5, 100, 10, &SettingsRecord::F3, nullptr, "; Flanger frequency (5..100) [Hz/10]"},
    {"F4", 0, 1, 1, nullptr, &SettingsRecord::F4, "; Flanger mix (0 - off, 1 - on)"},
};

uint32_t GetScalar(const ScalarKey& k) {
  return k.wide ? Settings.*k.wide : Settings.*k.narrow;
}

void SetScalar(const ScalarKey& k, uint32_t value) {
  if (k.wide) {
    Settings.*k.wide = static_cast<uint16_t>(value);
  } else {
    Settings.*k.narrow = static_cast<uint8_t>(value);
  }
}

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

void ReadBandLine(int band, std::string_view text) {
  std::vector<int64_t> f = {12000, 20, 12, 0};  // freq, qt, k0, type
  ParseGroupValue(text, {{20, 20000}, {8, 500}, {-40, 20}, {0, 4}}, f);
  Settings.Q[band] = EqBand {static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]),
                             static_cast<uint16_t>(f[2] + K0Offset), static_cast<uint8_t>(f[3])};
}

void ReadTapLine(int tap, std::string_view text) {
  std::vector<int64_t> f = {100, 0};  // vol, del
  ParseGroupValue(text, {{0, 100}, {0, (DelayBufferCount - 1) * DelayBufferMs}}, f);
  Settings.E[tap] = EchoTap {static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[0])};
}

void ReadVoiceLine(int voice, std::string_view text) {
  std::vector<int64_t> f = {100, voice < 7 ? 0 : 15, 0};  // vol, bal, del
  ParseGroupValue(text, {{0, 100}, {0, 15}, {0, 400}}, f);
  Settings.V[voice] = VoiceSetting {static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]),
                                    static_cast<uint16_t>(f[2])};
}

char VoiceKeyChar(int voice) { return static_cast<char>(voice < 10 ? '0' + voice : 'A' + voice - 10); }

int VoiceFromKeyChar(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'D') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ReadConfigLine(std::string_view line) {
  if (line.size() < 2) return;
  std::string_view key = line.substr(0, 2);
  // The third character is taken as the "=" whatever it is.
  std::string_view value = line.size() > 3 ? line.substr(3) : std::string_view();
  for (const ScalarKey& k : ScalarKeys) {
    if (key != k.key) continue;
    std::optional<uint64_t> number = LeadingDigits(value);
    uint64_t n = number.value_or(0);
    SetScalar(k, n >= k.min && n <= k.max ? static_cast<uint32_t>(n) : k.fallback);
    return;
  }
  char group = key[0];
  char index = key[1];
  if (group == 'Q' && index >= '1' && index <= '6') {
    ReadBandLine(index - '0', value);
  } else if (group == 'E' && index >= '1' && index <= '6') {
    ReadTapLine(index - '0', value);
  } else if (group == 'V' && VoiceFromKeyChar(index) >= 0) {
    ReadVoiceLine(VoiceFromKeyChar(index), value);
  }
}

void ApplyBandRule() {
  for (int band : {3, 2}) {
    for (int b : {band, band + 3}) {
      if (Settings.Q[b].k0 != 0 && Settings.Q[b - 1].k0 == 0) Settings.Q[b].k0 = 0;
    }
  }
}

// --- the file as written -------------------------------------------------------------

namespace {

void AddLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

void AddScalar(std::string& out, const char* key) {
  for (const ScalarKey& k : ScalarKeys) {
    if (std::string_view(key) != k.key) continue;
    std::string line = std::string(k.key) + "=" + std::to_string(GetScalar(k));
    if (line.size() < ScalarColumn) line.resize(ScalarColumn, ' ');
    AddLine(out, line + k.comment);
  }
}

void AddComment(std::string& out, std::string_view text) { AddLine(out, std::string(Indent) + std::string(text)); }

}  // namespace

std::string ConfigText() {
  std::string out;
  AddLine(out, ";If you changed this values and forgot original just delete this file");
  AddLine(out, ";NOTE !!! If your PC is too slow Idx=0 while playing");
  AddLine(out, ";         Try change VU, VI or FR values");
  AddScalar(out, "FR");
  AddComment(out, "; Most computers are too slow for playing faster than 48000 Hz");
  AddScalar(out, "LV");
  AddScalar(out, "RV");
  AddComment(out, "; Volume is in linear scale");
  for (const char* key : {"LP", "RP", "KA", "EC", "DL", "DR", "VU", "VI", "EQ", "FC", "F1", "F2", "F3", "F4"}) {
    AddScalar(out, key);
  }
  AddLine(out, Separator);
  AddComment(out, "; Equaliser Q1..Q3 for left channel, Q4..Q6 for right channel");
  AddComment(out, "; Equaliser parameters : Qx=freq,qt,k0,type");
  AddComment(out, ";    freq : equaliser frequency [Hz]");
  AddComment(out, ";    qt   : equaliser quality [q/10]");
  AddComment(out, ";    k0   : equaliser amplification");
  AddComment(out, ";    type : equaliser type");
  for (int b = 1; b <= EqBandCount; ++b) {
    const EqBand& q = Settings.Q[b];
    AddLine(out, "Q" + std::to_string(b) + "=" + std::to_string(q.freq) + "," + std::to_string(q.qt) + "," +
                     std::to_string(int {q.k0} - K0Offset) + "," + std::to_string(q.type));
  }
  AddLine(out, Separator);
  AddComment(out, "; Echo E1..E3 for left channel, E4..E6 for right channel");
  AddComment(out, "; Echo parameters : Ex=vol,del");
  AddComment(out, ";    vol : echo volume in percent");
  AddComment(out, ";    del : echo delay (0..????" ") [ms]");
  for (int t = 1; t <= EchoTapCount; ++t) {
    const EchoTap& e = Settings.E[t];
    AddLine(out, "E" + std::to_string(t) + "=" + std::to_string(e.vol) + "," + std::to_string(e.del));
  }
  AddLine(out, Separator);
  AddComment(out, "; Voices V0..V6 playing left channel, V7..VD right channel");
  AddComment(out, "; Voice parameters : Vx=vol,bal,del");
  AddComment(out, ";    vol : voice volume in percent of LV or RV");
  AddComment(out, ";    bal : voice balance (0 - left, 15 - right)");
  AddComment(out, ";    del : voice delay (0..400) [ms]");
  AddComment(out, "; WARNING !!! Voice 0 must have delay = 0");
  for (int v = 0; v < VoiceCount; ++v) {
    const VoiceSetting& s = Settings.V[v];
    AddLine(out, std::string("V") + VoiceKeyChar(v) + "=" + std::to_string(s.vol) + "," + std::to_string(s.bal) +
                     "," + std::to_string(s.del));
  }
  return out;
}

// --- loading and saving --------------------------------------------------------------

namespace {
std::string chosenConfigFile;  // empty: kora.gf1 beside the program
}  // namespace

void UseConfigFile(std::string_view path) { chosenConfigFile = path; }

std::string ConfigFilePath() {
  if (!chosenConfigFile.empty()) return chosenConfigFile;
  std::string dir = ProgramDirectory();
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir + ConfigFileName;
}

void LoadConfigFile(std::string_view path) {
  SetDefaultSettings();
  // Flanger table: BuildFlangerTable() on the defaults belongs here once the flanger exists.
  std::vector<std::string> lines;
  if (ReadTextLines(path, lines)) {
    for (const std::string& line : lines) ReadConfigLine(line);
  } else {
    SaveConfigFile(path);
  }
  ApplyBandRule();
  // Flanger table: BuildFlangerTable() on the loaded values belongs here once the flanger exists.
}

void SaveConfigFile(std::string_view path) {
  ReplacingFile file;
  if (!file.Create(path)) return;  // a read-only medium: nothing changes, nothing is said
  if (!file.WriteText(ConfigText()) || !file.Commit()) RuntimeIoError(errno ? errno : EIO);
}

void LoadConfig() { LoadConfigFile(ConfigFilePath()); }

void SaveConfig() { SaveConfigFile(ConfigFilePath()); }
