// F3 as a user meets it: the measured response of the left equaliser chain, drawn from
// kora.gf1's bands, read back from headless screenshots.
#include <gtest/gtest.h>

#include <cmath>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"

namespace {

constexpr int FirstColumn = 96, LastColumn = 545;

// The column that measures f: 20 Hz at the first one, 0.006 decades a column.
int ColumnOf(double f) { return FirstColumn + static_cast<int>(std::lround((std::log10(f) - 1.3) / 0.006)); }

// The curve's rows in a column.
std::vector<int> CurveAt(const Shot& s, int x) {
  std::vector<int> rows;
  for (int y = 60; y <= 420; ++y) {
    if (s.At(x, y) == Colour::Red) rows.push_back(y);
  }
  return rows;
}

class FilterRun : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override { WriteFileBytes(dir / "song.wav", WavBytes(22050, 2, 16, std::vector<uint8_t>(4000))); }
  // kora.gf1 with these lines changed from the defaults kora writes.
  void Configure(const std::vector<std::pair<std::string, std::string>>& lines) {
    ASSERT_TRUE(EditConfig({"song.wav"}, lines));
  }
  Shot Sweep() {
    ProgramRun run = RunHeadless({"song.wav"}, "key F3\nshot filter.png\nkey Esc\nkey Esc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    return LoadShot(dir / "filter.png");
  }
};

}  // namespace

TEST_F(FilterRun, GridAndFlatCurveWithTheEqualiserOff) {
  Configure({{"Q1", "1000,10,8,1"}});  // a band that is on, but EQ=0
  Shot s = Sweep();
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(s.At(95, 59), Colour::LightGrey) << "plot frame, lit edge";
  EXPECT_EQ(s.At(546, 421), Colour::DarkGrey) << "plot frame, dark edge";
  const char* gains[] = {"+12", "+8", "+4", "0", "-4", "-8", "-12", "-16", "-20", "-24"};
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(ShotShowsText(s, 65, 57 + 40 * k, Colour::Black, false, gains[k])) << gains[k];
  EXPECT_TRUE(ShotShowsText(s, 58, 37, Colour::Black, false, "[dB]"));
  struct Label {
    int x;
    const char* text;
  } labels[] = {{88, "20"}, {201, "100"}, {371, "1k"}, {522, "8k"}, {555, "[Hz]"}};
  for (const Label& l : labels) EXPECT_TRUE(ShotShowsText(s, l.x, 428, Colour::Black, false, l.text)) << l.text;
  // dotted grid lines, in the host's dot pattern
  EXPECT_EQ(CountColour(s, 96, 100, 145, 100, Colour::Black), 26);
  EXPECT_EQ(CountColour(s, 263, 61, 263, 99, Colour::Black), 19);
  EXPECT_EQ(CountColour(s, 96, 101, 545, 139, Colour::Black), 8 * 19) << "between two rows only the columns' dots";
  // flat at 0 dB: the line at y 180 from the second column on, nothing else
  EXPECT_EQ(CountColour(s, FirstColumn, 180, LastColumn, 180, Colour::Red), LastColumn - FirstColumn + 1);
  EXPECT_EQ(CountColour(s, FirstColumn, 60, LastColumn, 420, Colour::Red), LastColumn - FirstColumn + 1);
}

TEST_F(FilterRun, APeakingBandShowsItsBumpAtItsFrequency) {
  Configure({{"EQ", "1"}, {"Q1", "1000,10,8,1"}});
  Shot s = Sweep();
  ASSERT_TRUE(s.loaded);
  // +8 dB is 80 pixels above 0 dB
  std::vector<int> top = CurveAt(s, ColumnOf(1000));
  ASSERT_FALSE(top.empty());
  EXPECT_NEAR(top.front(), 100, 1);
  for (int x = FirstColumn; x <= LastColumn; ++x) {
    std::vector<int> rows = CurveAt(s, x);
    ASSERT_FALSE(rows.empty()) << x;
    EXPECT_GE(rows.front(), 99) << "nowhere above the band's gain: column " << x;
    EXPECT_LE(rows.back(), 181) << "a boost never cuts: column " << x;
  }
  EXPECT_NEAR(CurveAt(s, ColumnOf(25)).front(), 180, 1) << "far below the band: flat";
  EXPECT_LT(CurveAt(s, ColumnOf(300)).front(), 170) << "a wide band: clearly up a decade away";
}

TEST_F(FilterRun, AGainAboveTwelveDecibelsRunsAlongTheTopLine) {
  Configure({{"EQ", "1"}, {"Q1", "1000,10,15,1"}});
  Shot s = Sweep();
  ASSERT_TRUE(s.loaded);
  EXPECT_GT(CountColour(s, ColumnOf(600), 60, ColumnOf(1600), 60, Colour::Red), ColumnOf(1600) - ColumnOf(600) - 2);
  EXPECT_EQ(CurveAt(s, ColumnOf(1000)).front(), 60);
}

TEST_F(FilterRun, KeysDuringTheSweep) {
  Configure({{"EQ", "1"}, {"Q1", "1000,10,8,1"}});
  // Another key is consumed and the sweep goes on to the end, then waits.
  ProgramRun run = RunHeadless({"song.wav"}, "key F3\nwait 0\nkey a\nshot full.png\nkey Space\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot full = LoadShot(dir / "full.png");
  EXPECT_FALSE(CurveAt(full, LastColumn).empty()) << "the sweep reached the last column";
  // Esc ends it at once, back to the main view.
  run = RunHeadless({"song.wav"}, "key F3\nwait 0\nkey Esc\nshot main.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShotShowsText(LoadShot(dir / "main.png"), 6, 6, Colour::White, true, "KORA ver. 1.0"));
}

TEST_F(FilterRun, TheTrackKeepsItsOwnDesignAfterTheDisplay) {
  // The display measures at 44100 Hz; afterwards a render of the 22050 Hz track is the
  // same as one made without looking at the display first.
  Configure({{"EQ", "1"}, {"Q1", "3000,10,12,1"}, {"Q4", "500,20,-12,1"}});
  std::vector<uint8_t> data(4 * 20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 37) ^ (i >> 7));
  WriteFileBytes(dir / "song.wav", WavBytes(22050, 2, 16, data));
  ASSERT_EQ(RunHeadless({"song.wav"}, "key F10\ntype plain.wav\nkey Enter\nkey Esc\n").status, 0);
  ASSERT_EQ(RunHeadless({"song.wav"}, "key F3\nkey Esc\nkey F10\ntype after.wav\nkey Enter\nkey Esc\n").status, 0);
  std::vector<uint8_t> plain = ReadFileBytes(dir / "plain.wav");
  ASSERT_GT(plain.size(), 44u);
  EXPECT_EQ(ReadFileBytes(dir / "after.wav"), plain);
}
