// Making a playlist entry the current track, and what happens when its file has gone.
#include <gtest/gtest.h>

#include <cstdio>

#include "config/settings.h"
#include "host/input.h"
#include "playlist/playlist.h"
#include "support/support.h"
#include "support/wav_files.h"
#include "ui/track_load.h"
#include "wav/track.h"

namespace {

class LoadingTracks : public ::testing::Test {
 protected:
  // Writes three stereo 16-bit WAV files at 44100, 22050 and 96000 Hz and a playlist naming them
  // with CRLF line ends; entries are numbered from 1.
  void SetUp() override {
    ClearKeyBuffer();
    SetDefaultSettings(Settings);
    const uint32_t rates[] = {44100, 22050, 96000};
    std::string lines;
    for (int i = 0; i < 3; ++i) {
      // Every byte of file i is 0x10 * i, so a 16-bit sample reads 0x1010, 0x2020 or 0x3030 and
      // tells which file is loaded.
      std::vector<uint8_t> data(1764 * 3, static_cast<uint8_t>(0x10 * (i + 1)));
      WriteFileBytes(Name(i + 1), WavBytes(rates[i], 2, 16, data));
      lines += Name(i + 1) + "\r\n";
    }
    WriteText(dir / "list.lst", lines);
    ASSERT_TRUE(LoadPlaylist(dir / "list.lst", firstPlaylist));
    ASSERT_EQ(firstPlaylist.count, 3);
  }
  // CurrentTrack is global, so its file is closed here before the next test's SetUp writes the
  // files again.
  void TearDown() override { CurrentTrack.file.Close(); }

  std::string Name(int i) const { return dir / ("t" + std::to_string(i) + ".wav"); }

  TempDir dir;
};

}  // namespace

TEST(TrackFrequency, FollowsTheRateWithinItsRange) {
  struct Case {
    uint32_t rate;
    uint16_t fr;
  } cases[] = {{44100, 44100}, {22050, 22050}, {8000, 8000}, {64000, 64000}, {88200, 64000},
               {96000, 64000}, {200000, 64000}, {7999, 8000}, {10, 8000}};
  // Rates are clamped to 8000..64000 Hz, so 88200 becomes 64000 and 10 becomes 8000.
  for (const Case& c : cases) EXPECT_EQ(FrequencyOfRate(c.rate), c.fr) << c.rate;
}

TEST_F(LoadingTracks, LoadShowsTheEntryFromItsStart) {
  CurrentTrack.index = 2;
  LoadTrack();
  EXPECT_EQ(CurrentTrack.index, 2);
  EXPECT_EQ(Settings.FR, 22050);
  EXPECT_EQ(CurrentTrack.position, 0);
  EXPECT_EQ(CurrentTrack.lastBlock, 3u);
  EXPECT_EQ(SampleBlock[0].left, 0x2020);

  CurrentTrack.index = 3;
  LoadTrack();
  EXPECT_EQ(Settings.FR, 64000) << "96000 Hz does not wrap to 30464";
}

TEST_F(LoadingTracks, SwitchStaysWithinTheList) {
  struct Case {
    uint8_t from;
    int8_t step;
    uint8_t to;
  } cases[] = {{1, 1, 2}, {2, -1, 1}, {3, 1, 3}, {1, -1, 1}};
  for (const Case& c : cases) {
    CurrentTrack.index = c.from;
    LoadTrack();
    CurrentTrack.position = 2;
    SwitchTrack(c.step);
    EXPECT_EQ(CurrentTrack.index, c.to) << int {c.from} << " by " << int {c.step};
    // A switch restarts the new track from position 0 even though position was 2 before.
    EXPECT_EQ(CurrentTrack.position, 0);
    EXPECT_EQ(SampleBlock[0].left, 0x1010 * c.to);
  }
}

TEST_F(LoadingTracks, AVanishedFileGivesWayToTheNextThatOpens) {
  std::remove(Name(2).c_str());
  WriteFileBytes(Name(3), {'R', 'I', 'F', 'F'});  // no longer a whole header
  // Only one key is pushed, and the final check shows the message box consumed it.
  PushKey(' ');                                // for the message box
  CurrentTrack.index = 2;
  LoadTrack();
  EXPECT_EQ(CurrentTrack.index, 1) << "2 is gone, 3 is refused, 1 wraps round";
  EXPECT_TRUE(CurrentTrack.file.IsOpen());
  EXPECT_EQ(Settings.FR, 44100);
  EXPECT_FALSE(KeyPressed()) << "the message box took its key";

  // Stepping on from 1 meets 2 and 3 failing again and wraps back to 1, so another key is pushed
  // for the message box.
  PushKey(' ');
  SwitchTrack(1);
  EXPECT_EQ(CurrentTrack.index, 1);
  EXPECT_TRUE(ReadBlock(0));
}

TEST_F(LoadingTracks, WithNoFileLeftTheProgramEnds) {
  for (int i = 1; i <= 3; ++i) std::remove(Name(i).c_str());
  PushKey(' ');
  CurrentTrack.index = 1;
  // With every entry gone, the child process ends with code 1.
  EXPECT_EXIT(LoadTrack(), ::testing::ExitedWithCode(1), "");
}
