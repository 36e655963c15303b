// kora.gf1: the defaults, the file written for them, reading every kind of line with its
// fallbacks, the band rule, and a save that reads back unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "config/settings.h"
#include "config/text_lines.h"
#include "support/wav_files.h"
#include "support/support.h"

namespace {

// The reference file is kept with plain line ends; the program writes CR LF.
std::string DefaultFileText() {
  std::string text;
  for (const std::string& line : SplitTextLines(ReadText(DEFAULT_CONFIG_FILE))) text += line + "\r\n";
  return text;
}

class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSettings(Settings);
    DelayBufferCount = MaxDelayBuffers;
  }
};

int K0(int band) { return int {Settings.Q[band].k0} - K0Offset; }

}  // namespace

TEST_F(Config, DefaultsAndTheirFile) {
  std::string expected = DefaultFileText();
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 67);
  EXPECT_EQ(ConfigText(Settings), expected);
  EXPECT_NE(expected.find("slow your PC \r\n"), std::string::npos) << "line 16 keeps its blank";
  for (int v = 0; v < VoiceCount; ++v) {
    EXPECT_EQ(Settings.V[v].vol, v == 0 || v == 7 ? 100 : 0) << "voice " << v;
  }
  EXPECT_EQ(Settings.Q[1].k0, 12);
  EXPECT_EQ(Settings.Q[2].k0, 0);
}

TEST_F(Config, NoFileLeavesDefaultsAndWritesThem) {
  TempDir dir;
  Settings.LV = 7;  // whatever was there before is replaced by the defaults
  LoadConfigFile(dir / "kora.gf1", Settings);
  EXPECT_EQ(Settings.LV, 400);
  EXPECT_EQ(ReadText(dir / "kora.gf1"), DefaultFileText());
  EXPECT_EQ(dir.Names(), std::vector<std::string> {"kora.gf1"});
}

TEST_F(Config, ScalarLines) {
  struct Case {
    const char* line;
    uint16_t SettingsRecord::*wide;
    uint8_t SettingsRecord::*narrow;
    unsigned expected;
  } cases[] = {
      {"LV=", &SettingsRecord::LV, nullptr, 0},          // empty reads as 0, which is in range
      {"FR=", &SettingsRecord::FR, nullptr, 44100},      // 0 is out of range
      {"LV=400x", &SettingsRecord::LV, nullptr, 400},
      {"LV=123 ; a comment", &SettingsRecord::LV, nullptr, 123},
      {"LV 77", &SettingsRecord::LV, nullptr, 77},       // the third character is not looked at
      {"LV=512", &SettingsRecord::LV, nullptr, 400},
      {"RV=-5", &SettingsRecord::RV, nullptr, 0},        // no leading digit
      {"FR=8000", &SettingsRecord::FR, nullptr, 8000},
      {"FR=64001", &SettingsRecord::FR, nullptr, 44100},
      {"FR=108000", &SettingsRecord::FR, nullptr, 44100},  // tested whole, not as its low 16 bits
      {"FR=99999999999999999999999", &SettingsRecord::FR, nullptr, 44100},
      {"FRX=5", &SettingsRecord::FR, nullptr, 44100},    // value text "=5" has no digit
      {"VU=7", nullptr, &SettingsRecord::VU, 0},         // VU's fallback is off
      {"VI=200", nullptr, &SettingsRecord::VI, 200},
      {"VI=201", nullptr, &SettingsRecord::VI, 40},
      {"F3=4", &SettingsRecord::F3, nullptr, 10},
      {"F3=5", &SettingsRecord::F3, nullptr, 5},
      {"F4=2", nullptr, &SettingsRecord::F4, 1},
      {"F2=150", &SettingsRecord::F2, nullptr, 150},     // F2 above F1 is the file's business
      {"DL=0100", &SettingsRecord::DL, nullptr, 100},
  };
  for (const Case& c : cases) {
    SetDefaultSettings(Settings);
    Settings.LV = Settings.RV = 333;
    ReadConfigLine(c.line, Settings);
    unsigned got = c.wide ? Settings.*c.wide : Settings.*c.narrow;
    EXPECT_EQ(got, c.expected) << c.line;
  }
}

TEST_F(Config, LinesThatAreNotValueLines) {
  for (const char* line : {"fr=8000", "lv=1", ";LV=1", "         ; LV=1", "", "L", "Q7=1,2,3,4", "Q0=1,2,3,4",
                           "Va=1,2,3", "VE=1,2,3", "E7=1,1", "XX=1"}) {
    SetDefaultSettings(Settings);
    std::string before = ConfigText(Settings);
    ReadConfigLine(line, Settings);
    EXPECT_EQ(ConfigText(Settings), before) << "'" << line << "'";
  }
}

TEST_F(Config, GroupLinesRewriteTheWholeRecord) {
  struct Case {
    const char* line;
    int group, index;  // 'Q', 'E' or 'V'
    std::vector<int> expected;  // Q: freq, qt, k0, type; E: vol, del; V: vol, bal, del
  } cases[] = {
      {"V1=50", 'V', 1, {100, 0, 50}},   // no comma: 50 is the last field
      {"V1=50,3", 'V', 1, {50, 0, 3}},
      {"V8=30,200,10", 'V', 8, {30, 15, 10}},
      {"VA=", 'V', 10, {100, 15, 0}},
      {"VD=1,2,3", 'V', 13, {1, 2, 3}},
      {"V2=0,0,401", 'V', 2, {0, 0, 0}},
      {"V3= 20 ,5,7", 'V', 3, {100, 5, 7}},  // a blank after the number makes it invalid
      {"V3=  20,-0,7x", 'V', 3, {20, 0, 7}},  // leading blanks and a trailing comment are fine
      {"V4=+$1F,$f,10", 'V', 4, {31, 15, 10}},
      {"V4=$,1,2", 'V', 4, {100, 1, 2}},
      {"V4=2147483648,1,2", 'V', 4, {100, 1, 2}},
      {"V5=,,", 'V', 5, {100, 0, 0}},
      {"Q2=1000,10,5", 'Q', 2, {1000, 10, 12, 0}},  // no third comma: 5 is the type, out of range
      {"Q5=500,20,-10,2", 'Q', 5, {500, 20, -10, 2}},
      {"Q1=20000,500,20,4", 'Q', 1, {20000, 500, 20, 4}},
      {"Q1=19,7,-41,5", 'Q', 1, {12000, 20, 12, 0}},
      {"Q3=$FFFFFFD8,8,$FFFFFFD8,1", 'Q', 3, {12000, 8, -40, 1}},  // 32-bit hex reads signed
      {"Q3=300,20,$1FFFFFFFF,1", 'Q', 3, {300, 20, 12, 1}},        // beyond 32 bits
      {"Q4=300,20,-40,+1", 'Q', 4, {300, 20, -40, 0}},             // the last field takes digits only
      {"E2=60,5000", 'E', 2, {60, 0}},
      {"E2=60,3534", 'E', 2, {60, 3534}},
      {"E6=101,99", 'E', 6, {100, 99}},
      {"E1=7", 'E', 1, {100, 7}},
  };
  for (const Case& c : cases) {
    SetDefaultSettings(Settings);
    ReadConfigLine(c.line, Settings);
    std::vector<int> got;
    if (c.group == 'Q') {
      const EqBand& q = Settings.Q[c.index];
      got = {q.freq, q.qt, K0(c.index), q.type};
    } else if (c.group == 'E') {
      got = {Settings.E[c.index].vol, Settings.E[c.index].del};
    } else {
      const VoiceSetting& v = Settings.V[c.index];
      got = {v.vol, v.bal, v.del};
    }
    EXPECT_EQ(got, c.expected) << c.line;
  }
}

TEST_F(Config, EchoDelaysAreBoundedByTheDelayBuffers) {
  DelayBufferCount = 5;
  ReadConfigLine("E1=50,745", Settings);  // (5 - 1) * 186 = 744
  EXPECT_EQ(Settings.E[1].del, 0);
  ReadConfigLine("E1=50,744", Settings);
  EXPECT_EQ(Settings.E[1].del, 744);
}

TEST_F(Config, TheLastLineOfAKeyWins) {
  TempDir dir;
  WriteText(dir / "kora.gf1", "LV=10\r\nV1=5,5,5\r\nLV=20\r\nV1=6\r\n");
  LoadConfigFile(dir / "kora.gf1", Settings);
  EXPECT_EQ(Settings.LV, 20);
  EXPECT_EQ(Settings.V[1].vol, 100);
  EXPECT_EQ(Settings.V[1].del, 6);
  EXPECT_EQ(Settings.RV, 400) << "missing keys keep their defaults";
}

TEST_F(Config, BandRule) {
  struct Case {
    int left[3], right[3];
    int leftAfter[3], rightAfter[3];
  } cases[] = {
      {{-40, 6, 6}, {-40, 6, 6}, {-40, -40, 6}, {-40, -40, 6}},  // band 3 is tested while 2 still holds +6
      {{-40, -40, 6}, {0, -40, 6}, {-40, -40, -40}, {0, -40, -40}},
      {{-28, 6, -40}, {-28, -40, 20}, {-28, 6, -40}, {-28, -40, -40}},
      {{-39, 6, 6}, {5, 5, 5}, {-39, 6, 6}, {5, 5, 5}},
  };
  for (const Case& c : cases) {
    for (int b = 0; b < 3; ++b) {
      Settings.Q[1 + b].k0 = static_cast<uint16_t>(c.left[b] + K0Offset);
      Settings.Q[4 + b].k0 = static_cast<uint16_t>(c.right[b] + K0Offset);
    }
    ApplyBandRule(Settings);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(K0(1 + b), c.leftAfter[b]) << "left band " << b + 1;
      EXPECT_EQ(K0(4 + b), c.rightAfter[b]) << "right band " << b + 4;
    }
  }
}

TEST_F(Config, EverySavedValueReadsBackUnchanged) {
  TempDir dir;
  SettingsRecord& s = Settings;
  s.FR = 22050; s.LV = 511; s.RV = 0; s.LP = 1; s.RP = 1; s.KA = 1; s.EC = 1; s.DL = 0; s.DR = 55;
  s.VU = 0; s.VI = 200; s.EQ = 1; s.FC = 1; s.F1 = 1000; s.F2 = 200; s.F3 = 5; s.F4 = 0;
  for (int b = 1; b <= 6; ++b) s.Q[b] = EqBand {static_cast<uint16_t>(20 + b), static_cast<uint16_t>(8 + b),
                                                 static_cast<uint16_t>(b * 10), static_cast<uint8_t>(b % 5)};
  for (int t = 1; t <= 6; ++t) s.E[t] = EchoTap {static_cast<uint16_t>(3534 - t), static_cast<uint16_t>(t)};
  for (int v = 0; v < VoiceCount; ++v) s.V[v] = VoiceSetting {static_cast<uint16_t>(v * 7), static_cast<uint16_t>(v),
                                                             static_cast<uint16_t>(v * 30)};
  SaveConfigFile(dir / "kora.gf1", Settings);
  std::string saved = ConfigText(Settings);
  SetDefaultSettings(Settings);
  LoadConfigFile(dir / "kora.gf1", Settings);
  EXPECT_EQ(ConfigText(Settings), saved);
  EXPECT_EQ(K0(1), -30);

  // The band rule clears a band whose lower neighbour reads -40.
  Settings.Q[4].k0 = 0;
  SaveConfigFile(dir / "kora.gf1", Settings);
  LoadConfigFile(dir / "kora.gf1", Settings);
  EXPECT_EQ(K0(4), -40);
  EXPECT_EQ(K0(5), -40);
  EXPECT_EQ(K0(6), 20) << "band 6 was tested while band 5 still held its value";
}

// A record of its own (a second player's, a test's) is read and written without the
// program's Settings seeing any of it, flanger limits included.
TEST_F(Config, ReadsAndWritesTheRecordItIsGiven) {
  TempDir dir;
  WriteText(dir / "kora.gf1", "LV=12\r\nF1=40\r\nF2=30\r\nQ2=100,10,-40,1\r\nQ3=200,10,10,2\r\nVD=5,6,7\r\n");
  SettingsRecord own;
  LoadConfigFile(dir / "kora.gf1", own);
  EXPECT_EQ(own.LV, 12);
  EXPECT_EQ(own.F1, 40);
  EXPECT_EQ(own.F2, 30);
  EXPECT_EQ(own.Q[3].k0, 0) << "the band rule acts on the record loaded";
  EXPECT_EQ(own.V[13].del, 7);
  EXPECT_EQ(Settings.LV, 400);
  EXPECT_EQ(Settings.V[13].del, 0);

  own.RV = 77;
  SaveConfigFile(dir / "kora.gf1", own);
  EXPECT_EQ(ReadText(dir / "kora.gf1"), ConfigText(own));
  EXPECT_NE(ConfigText(own), ConfigText(Settings));
  LoadConfigFile(dir / "kora.gf1", Settings);
  EXPECT_EQ(ConfigText(Settings), ConfigText(own));
}

TEST_F(Config, AnUnwritablePlaceChangesNothing) {
  TempDir dir;
  Settings.LV = 5;
  SaveConfigFile(dir / "no-such-dir/kora.gf1", Settings);
  SaveConfigFile("/proc/kora.gf1", Settings);
  EXPECT_EQ(Settings.LV, 5);
  EXPECT_TRUE(dir.Names().empty());

  WriteText(dir / "kora.gf1", "LV=1\r\n");
  LoadConfigFile(dir / "no-such-dir/kora.gf1", Settings);  // defaults, and the write fails quietly
  EXPECT_EQ(Settings.LV, 400);
  EXPECT_EQ(ReadText(dir / "kora.gf1"), "LV=1\r\n");
}

TEST_F(Config, TheFileLivesBesideTheProgram) {
  std::string path = ConfigFilePath();
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(path, exe + "/kora.gf1");
}

// DOS text as the configuration and the lists are read: CR LF or LF, the rest of a line after
// a CR dropped, 255 characters a line, a Ctrl-Z ends the text; the same whole or streamed
// from a file a block at a time.
TEST(TextLines, CutAsDosTextFiles) {
  const std::string longLine(100000, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r junk\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"a\n\r", {"a", ""}},
      {"a\x1A" "b\nc\n", {"a"}},
      {"\x1A", {}},
      {"a\n\x1A", {"a"}},
      {longLine + "\r\nLV=5\r\n", {std::string(TextLineMax, 'x'), "LV=5"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(SplitTextLines(c.text), c.lines);
    WriteText(dir / "text", c.text);
    std::vector<std::string> streamed;
    EXPECT_TRUE(ReadTextLines(dir / "text", [&](const std::string& line) { streamed.push_back(line); }));
    EXPECT_EQ(streamed, c.lines);
  }
  EXPECT_FALSE(ReadTextLines(dir / "none", [](const std::string&) {}));
}
