// The peak search (F4) and the level search (F5) on tracks made for them, with the keys
// that stop them, and the level dialog.
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "core/search.h"
#include "core/view_fixture.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "host/script.h"
#include "ui/colours.h"
#include "wav/track.h"

namespace {

// Frames in a block, as the main view draws them.
constexpr int B = 441;  // frames a block

// A track of blocks (the last one possibly partial), silent but for the samples given as
// (block, frame in block, left, right).
struct Mark {
  // frame counts from 0 inside its block, so a mark lands at index block * B + frame of the file.
  int block, frame;
  int16_t left, right;
};

class Search : public ::testing::Test {
 protected:
  // The searches write TotMaxPeaks, the track position and mainKey, which are globals that outlive
  // a test.
  void SetUp() override {
    ResetScreen();
    ClearKeyBuffer();
    TotMaxPeaks = 0;
    mainKey = 0;
  }
  void Open(int frames, std::initializer_list<Mark> marks) {
    std::vector<Frame> f = SilentFrames(static_cast<uint32_t>(frames));
    for (const Mark& m : marks) f[static_cast<size_t>(m.block * B + m.frame)] = {m.left, m.right};
    WriteFileBytes(dir / "t.wav", StereoWav(f));
    UseTracks({dir / "t.wav"});
  }
  void PushKeys(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) PushKey(k);
  }
  TempDir dir;
};

}  // namespace

// The text is p / last as a percentage with two decimals, rounded: 2 / 3 gives 66.67. A last of 0
// counts as complete.
TEST(SearchPercent, TextBeforeEachBlock) {
  struct Case {
    uint32_t p, last;
    const char* text;
  } cases[] = {
      {0, 100, "  0.00%"}, {1, 3, " 33.33%"}, {2, 3, " 66.67%"}, {100, 100, "100.00%"},
      {0, 0, "100.00%"},  // a one-block track is whole at its only block
  };
  for (const Case& c : cases) EXPECT_EQ(SearchPercentText(c.p, c.last), c.text);
}

// SearchMaxPeak leaves the position on the block with the largest magnitude, the earliest block in
// the track on a tie. It counts in TotMaxPeaks the samples of magnitude 32767 or more. For
// example, the first case gives block 3, since -32768 beats 32767, and a count of 2.
TEST_F(Search, MaxPeakFindsTheBlockAndCountsFullScale) {
  struct Case {
    const char* what;
    int frames;
    std::vector<Mark> marks;
    std::initializer_list<uint8_t> keys;  // waiting while the search runs
    int32_t block;
    uint32_t fullScale;
  } cases[] = {
      {"left 32767 in 7, right -32768 in 3", 10 * B, {{7, 5, 32767, 0}, {3, 9, 0, -32768}}, {}, 3, 2},
      {"the first of equal peaks wins", 10 * B, {{6, 1, 0, 900}, {2, 400, -900, 0}, {8, 0, 900, 0}}, {}, 2, 0},
      {"silence stays at block 0", 5 * B, {}, {}, 0, 0},
      {"the partial last block", 4 * B + 10, {{4, 9, 30000, 32767}, {1, 0, 29999, 0}}, {}, 4, 1},
      {"a one-block track", 100, {{0, 50, -32767, 32767}}, {}, 0, 2},
      {"Esc after the third block", 10 * B, {{1, 0, 5000, 0}, {2, 0, 32767, 32767}, {8, 0, -32768, 0}},
       {'a', Key::Extended, Key::Esc}, 2, 2},
      {"Esc at once still scans block 0", 10 * B, {{0, 3, 100, 0}, {5, 0, 20000, 0}}, {Key::Esc}, 0, 0},
  };
  // Keys pushed beforehand are read between blocks: Esc ends the search with what it has scanned
  // so far, while other keys are consumed. Block 0 is scanned even when Esc is waiting, so block
  // 5's 20000 is never seen.
  for (const Case& c : cases) {
    std::vector<Frame> f = SilentFrames(static_cast<uint32_t>(c.frames));
    for (const Mark& m : c.marks) f[static_cast<size_t>(m.block * B + m.frame)] = {m.left, m.right};
    WriteFileBytes(dir / "t.wav", StereoWav(f));
    UseTracks({dir / "t.wav"});
    // The position starts at 1, so a result of block 0 shows that the search set it.
    CurrentTrack.position = 1;
    ClearKeyBuffer();
    for (uint8_t k : c.keys) PushKey(k);
    SearchMaxPeak();
    EXPECT_EQ(CurrentTrack.position, c.block) << c.what;
    EXPECT_EQ(TotMaxPeaks, c.fullScale) << c.what;
    // No pushed key is left waiting when the search returns.
    EXPECT_FALSE(KeyPressed()) << c.what;
  }
}

TEST_F(Search, MaxPeakShowsItsPercentage) {
  Open(4 * B, {});
  SearchMaxPeak();
  // A 4-block track ends on 100.00%, drawn at (6, 472) in yellow without shadow.
  EXPECT_TRUE(ShowsText(6, 472, Colour::Yellow, false, "100.00%"));
  // its viewport is cleared first: x 0..70, y 470..479
  EXPECT_EQ(screenPixels[470 * ScreenWidth + 70], 0);
}

// SearchLevel moves to the first block after the cursor with a sample whose magnitude is at or
// above the level, or else to the last block. Level 0 takes the next block, and -1 leaves both the
// position and mainKey alone.
TEST_F(Search, LevelMovesToTheNextBlockAtOrAboveIt) {
  struct Case {
    const char* what;
    int32_t start, level;
    std::initializer_list<uint8_t> keys;
    int32_t block;
  } cases[] = {
      {"level 0: the block after the cursor", 3, 0, {}, 4},
      {"at or above: 1000 is found", 0, 1000, {}, 5},
      {"the left channel counts", 5, 1000, {}, 7},
      {"-32768 reaches 32767 ...", 0, 32767, {}, 8},
      {"... and nothing beyond it: the last block", 8, 32767, {}, 10},
      {"on the last block it stays", 10, 0, {}, 10},
      {"-1 (no level) leaves the cursor", 2, -1, {}, 2},
      {"Esc: back to the block before the one looked at", 0, 30000, {Key::Esc}, 0},
      {"other keys are dropped and the block looked at again", 4, 1000, {'x', 'y'}, 5},
      {"Esc after other keys", 2, 30000, {'x', Key::Esc}, 2},
  };
  for (const Case& c : cases) {
    // The track has eleven blocks, the last of 20 frames: block 5 holds right -1000, block 7 left
    // 1000 and block 8 right -32768.
    Open(10 * B + 20, {{5, 7, 10, -1000}, {7, 0, 1000, 0}, {8, 440, 0, -32768}});
    CurrentTrack.position = c.start;
    ClearKeyBuffer();
    // Esc puts the position on the block before the one being looked at. Any other key is dropped
    // and that block is looked at again.
    for (uint8_t k : c.keys) PushKey(k);
    mainKey = 0;
    SearchLevel(c.level);
    EXPECT_EQ(CurrentTrack.position, c.block) << c.what;
    // Each case with a level of 0 or more ends with mainKey at Enter, also when Esc stops the
    // search.
    EXPECT_EQ(mainKey, c.level == -1 ? 0 : Key::Enter) << c.what;
  }
}

// AskLevel accepts a level from 0 to 32767 and keeps its text in levelText. Out-of-range numbers
// ask again. Text that is not a whole number, empty text or Esc return -1 and leave the offered
// text in place.
TEST_F(Search, LevelDialog) {
  struct Case {
    const char* offered;
    const char* keys;  // script lines
    int32_t level;
    const char* kept;
  } cases[] = {
      {"", "type 1000\nkey Enter\n", 1000, "1000"},
      {"250", "key Enter\n", 250, "250"},  // the last level is offered again
      {"", "type 40000\nkey Enter\ntype 12\nkey Enter\n", 12, "12"},  // out of range: asked again
      {"", "type -5\nkey Enter\ntype 0\nkey Enter\n", 0, "0"},
      {"", "type -\nkey Enter\n", 0, "-"},  // a lone minus converts to 0
      {"7", "type 1.5\nkey Enter\n", -1, "7"},
      {"7", "key Backspace\nkey Enter\n", -1, "7"},  // the empty text
      {"7", "type abc\nkey Enter\n", -1, "7"},
      {"7", "type 99\nkey Esc\n", -1, "7"},
  };
  SetClockKind(ClockKind::Virtual);
  for (const Case& c : cases) {
    levelText = c.offered;
    std::string path = dir / "keys.script";
    // Each case writes its key lines to a script and loads it, and AskLevel reads them as its
    // input.
    WriteText(path, c.keys);
    std::string error;
    ASSERT_TRUE(LoadScript(path, error)) << error;
    EXPECT_EQ(AskLevel(), c.level) << c.keys;
    EXPECT_EQ(levelText, c.kept) << c.keys;
    if (c.level >= 0) {
      // After an accepted level, the dialog's text field is blanked and WAIT... is shown at (290,
      // 206).
      EXPECT_TRUE(ShowsText(290, 206, Colour::White, true, "WAIT...")) << c.keys;
      EXPECT_TRUE(ShowsText(206, 206, Colour::White, true, "          ")) << "the dialog's text is gone";
      EXPECT_EQ(screenPixels[200 * ScreenWidth + 200], 15);
      EXPECT_EQ(screenPixels[218 * ScreenWidth + 420], 14);
    }
  }
}
