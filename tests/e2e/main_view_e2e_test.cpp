// The main view as a user meets it: kora run headless on tracks made here, driven by input
// scripts, and its screenshots read back at the view's coordinates and colours.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace fs = std::filesystem;

namespace {

// At 44100 Hz these 441 frames last 0.01 s, which is why one Right step in song.wav shows
// 00:00.01.
constexpr int B = 441;  // frames a view block

// One stereo frame; both channels default to 0, so a vector of default Samples is silence.
struct Sample {
  int16_t left = 0, right = 0;
};

// Packs each frame as 16-bit little-endian left then right, and hands the bytes to WavBytes with 2
// channels and 16 bits. For example, -16000 is 0xC180 and is stored as 0x80 then 0xC1.
std::vector<uint8_t> StereoWav(const std::vector<Sample>& frames, uint32_t rate = 44100) {
  std::vector<uint8_t> data;
  for (const Sample& f : frames) {
    for (int16_t s : {f.left, f.right}) {
      data.push_back(static_cast<uint8_t>(s));
      // The value is widened to unsigned before the shift so that a negative sample yields its
      // true high byte, not a sign-extended one.
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return WavBytes(rate, 2, 16, data);
}

// 1000 blocks and 7 frames: the last block is 1000 (10 s at 44100 Hz). Block 0 holds a
// left channel at 8000 and a right one at -16000, with a left peak of 24000 at frame 100.
std::vector<Sample> ViewFrames() {
  std::vector<Sample> frames(1000 * B + 7);
  for (int i = 0; i < B; ++i) frames[i] = {8000, -16000};
  // Index 99 is shown as point 100. At zoom 1 the view draws one frame per pixel from x 102, so
  // this frame lies at x 102 + 99 = 201.
  frames[99].left = 24000;
  return frames;
}

class MainViewRun : public ::testing::Test, public KoraSession {
 protected:
  // Runs before each test. slow.wav is silent and has the same 441007 frames, but at 22050 Hz it
  // lasts 20 s and each block is 0.02 s.
  void SetUp() override {
    WriteFileBytes(dir / "song.wav", StereoWav(ViewFrames()));
    WriteFileBytes(dir / "slow.wav", StereoWav(std::vector<Sample>(1000 * B + 7), 22050));
  }
  Shot Load(const std::string& name) { return LoadShot(dir / name); }
  // The time under the view, which tells the cursor's block.
  bool ShowsTime(const std::string& shot, const std::string& time) {
    // Reads the cursor's time field below the frame; most tests check cursor moves only through
    // this text.
    return ShotShowsText(Load(shot), 100, 450, Colour::White, true, time);
  }
};

}  // namespace

TEST_F(MainViewRun, MainScreenAtItsCoordinatesAndColours) {
  // The shot is taken before Esc, and Esc from the main view ends the run with status 0.
  ProgramRun run = RunHeadless({"song.wav"}, "shot main.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot s = Load("main.png");
  ASSERT_TRUE(s.loaded);
  EXPECT_TRUE(ShotShowsText(s, 6, 6, Colour::White, true, "KORA ver. 1.0"));
  EXPECT_TRUE(ShotShowsText(s, 180, 6, Colour::Red, true, "Left"));
  EXPECT_TRUE(ShotShowsText(s, 240, 6, Colour::Green, true, "Right"));
  EXPECT_TRUE(ShotShowsText(s, 320, 6, Colour::White, true, "F1 - Help"));
  // title bar: a dark blue box, empty for a single file without a title
  EXPECT_EQ(CountColour(s, 0, 18, 639, 28, Colour::DarkBlue), 640 * 11);
  // info box
  EXPECT_EQ(s.At(555, 40), Colour::LightGrey);
  EXPECT_TRUE(ShotShowsText(s, 560, 60, Colour::Yellow, true, "Time"));
  // With a single file, Time (this track) and TT (all tracks) both show the 10 s length.
  EXPECT_TRUE(ShotShowsText(s, 560, 72, Colour::White, true, "00:10.00"));
  EXPECT_TRUE(ShotShowsText(s, 560, 86, Colour::Yellow, true, "TT"));
  EXPECT_TRUE(ShotShowsText(s, 560, 98, Colour::White, true, "00:10.00"));
  EXPECT_TRUE(ShotShowsText(s, 560, 112, Colour::Yellow, true, "WAV"));
  EXPECT_TRUE(ShotShowsText(s, 560, 124, Colour::White, true, "1/1"));
  // buttons
  const char* labels[] = {"PLAY", "LIST", "HELP", "EXIT"};
  // Each button row is 14 pixels tall from y 160: PLAY, LIST, HELP, EXIT. Light grey is checked at
  // its top-left corner and dark grey at its bottom-right.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.At(555, 160 + 14 * k), Colour::LightGrey) << labels[k];
    EXPECT_EQ(s.At(635, 172 + 14 * k), Colour::DarkGrey) << labels[k];
    EXPECT_TRUE(ShotShowsText(s, 581, 163 + 14 * k, Colour::White, true, labels[k])) << labels[k];
  }
  // frame and scale
  EXPECT_EQ(s.At(100, 34), Colour::White);
  EXPECT_EQ(s.At(543, 446), Colour::White);
  // The dB labels run top to bottom, mirrored about the zero line at y 240, with one tick every 50
  // pixels. At zoom 1 a pixel is 160 units, so 50 px is 8000, and 20·log10(8000/32768) ≈ -12.2 dB.
  const char* scale[] = {" -0.2", " -2.7", " -6.2", "-12.2", "-92.0", "-12.2", " -6.2", " -2.7", " -0.2"};
  for (int i = -4; i <= 4; ++i) {
    EXPECT_TRUE(ShotShowsText(s, 40, 237 + 50 * i, Colour::White, true, scale[i + 4])) << i;
    EXPECT_EQ(s.At(92, 240 + 50 * i), Colour::White) << "tick " << i;
  }
  // waveform: left 8000 is 50 pixels above the zero line, right -16000 100 below it
  EXPECT_GT(CountColour(s, 102, 190, 542, 190, Colour::Red), 300);
  EXPECT_GT(CountColour(s, 102, 340, 542, 340, Colour::Green), 400);
  EXPECT_EQ(s.At(300, 240), Colour::Yellow) << "zero line";
  // peak marks: frame 100 at x 201, 24000 at y 240 - 150
  EXPECT_EQ(CountColour(s, 201, 35, 201, 445, Colour::Yellow), 411);
  EXPECT_EQ(s.At(450, 90), Colour::Yellow);
  EXPECT_TRUE(ShotShowsText(s, 100, 450, Colour::White, true, "00:00.00"));
  EXPECT_TRUE(ShotShowsText(s, 200, 450, Colour::White, true, "Zoom :    1 x"));
  EXPECT_TRUE(ShotShowsText(s, 100, 460, Colour::Yellow, true, "PEAK - point : 100,"));
  EXPECT_TRUE(ShotShowsText(s, 260, 460, Colour::Yellow, true, "val :  24000 p, "));
  // 20·log10(24000/32768) ≈ -2.70 dB.
  EXPECT_TRUE(ShotShowsText(s, 390, 460, Colour::Yellow, true, "-2.70 dB"));
}

TEST_F(MainViewRun, PlaylistIndexTitlesAndPageKeys) {
  std::string list;
  for (int i = 1; i <= 12; ++i) {
    std::string name = "t" + std::to_string(i) + ".wav";
    // Only t3 is 2 s long, so the list totals 11·1 + 2 = 13 s, which TT shows.
    WriteFileBytes(dir / name, StereoWav(std::vector<Sample>(44100 * (i == 3 ? 2 : 1))));
    // Lines end in CR LF, so the titles must be read without a trailing CR to match the title bar
    // text.
    list += name + "  Song number " + std::to_string(i) + "\r\n";
  }
  WriteText(dir / "play.lst", list);
  // PgUp twice from track 1 reaches track 3, and F9 shows the file name in place of the title
  // until it is pressed again. End puts the cursor on the 2 s mark, then PgDn twice reaches track
  // 1. The last PgDn, pressed on track 1 after a Right, reloads it.
  ProgramRun run = RunHeadless({"@play.lst"},
                       "key PgUp\nkey PgUp\nshot third.png\n"
                       "key F9\nshot names.png\nkey F9\n"
                       "key End\nshot end.png\nkey PgDn\nshot second.png\n"
                       "key PgDn\nkey PgDn\nkey Right\nkey PgDn\nshot first.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot third = Load("third.png");
  EXPECT_TRUE(ShotShowsText(third, 560, 124, Colour::White, true, "3/12"));
  EXPECT_TRUE(ShotShowsText(third, 6, 20, Colour::Yellow, true, "Song number 3", Colour::DarkBlue));
  EXPECT_TRUE(ShotShowsText(third, 560, 72, Colour::White, true, "00:02.00"));
  EXPECT_TRUE(ShotShowsText(third, 560, 98, Colour::White, true, "00:13.00"));
  EXPECT_TRUE(ShotShowsText(Load("names.png"), 6, 20, Colour::Yellow, true, "t3.wav", Colour::DarkBlue));
  EXPECT_TRUE(ShowsTime("end.png", "00:02.00"));
  Shot second = Load("second.png");
  EXPECT_TRUE(ShotShowsText(second, 560, 124, Colour::White, true, "2/12"));
  EXPECT_TRUE(ShotShowsText(second, 6, 20, Colour::Yellow, true, "Song number 2", Colour::DarkBlue));
  // Loading another track puts the cursor back at the start, even though End had moved it on track
  // 3.
  EXPECT_TRUE(ShotShowsText(second, 100, 450, Colour::White, true, "00:00.00"));
  // PgDn on the first track loads it again from its start
  Shot first = Load("first.png");
  EXPECT_TRUE(ShotShowsText(first, 560, 124, Colour::White, true, "1/12"));
  EXPECT_TRUE(ShotShowsText(first, 100, 450, Colour::White, true, "00:00.00"));
}

TEST_F(MainViewRun, CursorMovesAndRefusals) {
  struct Step {
    const char* key;
    const char* time;
  };
  // In song.wav, Left and Down stop at 0 and Right and Up stop at the end. Ctrl jumps of 10 s are
  // refused when they would pass either end (from 9 s), not clamped. In slow.wav a block is 0.02
  // s, so Right adds 0.02 s while Up still adds 1 s (50 blocks) and Ctrl-Right adds 10 s (500
  // blocks).
  struct Case {
    const char* file;
    std::vector<Step> steps;
  } cases[] = {
      {"song.wav",
       {{"Right", "00:00.01"}, {"Left", "00:00.00"}, {"Left", "00:00.00"}, {"Up", "00:01.00"},
        {"Down", "00:00.00"}, {"Down", "00:00.00"}, {"End", "00:10.00"}, {"Right", "00:10.00"},
        {"Up", "00:10.00"}, {"Down", "00:09.00"}, {"Ctrl-Right", "00:09.00"}, {"Ctrl-Left", "00:09.00"},
        {"Home", "00:00.00"}, {"Ctrl-Right", "00:10.00"}, {"Ctrl-Left", "00:00.00"}}},
      {"slow.wav",
       {{"Up", "00:01.00"}, {"Ctrl-Right", "00:11.00"}, {"Right", "00:11.02"}, {"End", "00:20.00"},
        {"Ctrl-Right", "00:20.00"}, {"Ctrl-Left", "00:10.00"}, {"Home", "00:00.00"}}},
  };
  // Each case is its own run. The script presses a key and then takes a numbered shot, so step i
  // is read from stepi.png.
  for (const Case& c : cases) {
    std::string script;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      script += std::string("key ") + c.steps[i].key + "\nshot step" + std::to_string(i) + ".png\n";
    }
    ProgramRun run = RunHeadless({c.file}, script + "key Esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_TRUE(ShowsTime("step" + std::to_string(i) + ".png", c.steps[i].time))
          << c.file << " step " << i << " " << c.steps[i].key << " should show " << c.steps[i].time;
    }
  }
}

TEST_F(MainViewRun, ZoomLimits) {
  std::string script;
  for (int i = 0; i < 14; ++i) script += "key +\n";
  script += "shot most.png\n";
  for (int i = 0; i < 14; ++i) script += "key -\n";
  script += "shot least.png\nkey Esc\n";
  ProgramRun run = RunHeadless({"song.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  Shot most = Load("most.png");
  EXPECT_TRUE(ShotShowsText(most, 200, 450, Colour::White, true, "Zoom : 8192 x"));
  // At 8192 x the 50-pixel tick stands for 8000/8192 ≈ 0.98, and 20·log10(0.98/32768) ≈ -90.5 dB.
  EXPECT_TRUE(ShotShowsText(most, 40, 187, Colour::White, true, "-90.5"));
  EXPECT_TRUE(ShotShowsText(most, 260, 460, Colour::Yellow, true, "val :  24000 p, ")) << "the peak ignores the zoom";
  Shot least = Load("least.png");
  EXPECT_TRUE(ShotShowsText(least, 200, 450, Colour::White, true, "Zoom :    1 x"));
  EXPECT_TRUE(ShotShowsText(least, 40, 187, Colour::White, true, "-12.2"));
}

TEST_F(MainViewRun, HelpBoxAndLevelDialog) {
  ProgramRun run = RunHeadless({"song.wav"},
                       "key F1\nshot help.png\nkey Esc\nshot closed.png\n"
                       "key F5\nshot level.png\ntype 20000\nkey Enter\nshot found.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot help = Load("help.png");
  EXPECT_EQ(help.At(116, 100), Colour::LightGrey);
  EXPECT_EQ(help.At(530, 405), Colour::DarkGrey);
  EXPECT_TRUE(ShotShowsText(help, 124, 120, Colour::White, true, "KORA ver. 1.0"));
  EXPECT_TRUE(ShotShowsText(help, 124, 130, Colour::White, true, "(one chunk format only)"));
  EXPECT_TRUE(ShotShowsText(help, 124, 170, Colour::White, true, "WAV info   : 44100 Hz, 16 bits, stereo."));
  // 441007 frames × 2 channels × 2 bytes = 1764028.
  EXPECT_TRUE(ShotShowsText(help, 124, 180, Colour::White, true, "Sound size : 1764028 bytes."));
  EXPECT_TRUE(ShotShowsText(help, 124, 220, Colour::White, true, "Keys :"));
  EXPECT_TRUE(ShotShowsText(help, 124, 240, Colour::White, true, "Right, Left      +,-  0.01 sek"));
  EXPECT_TRUE(ShotShowsText(help, 124, 390, Colour::White, true, "Alt-P            Edit Play List"));
  // Esc closes the box without ending the program; the view is drawn over it
  Shot closed = Load("closed.png");
  // The main view's grey background has replaced the box, and the peak line below shows the view
  // was redrawn.
  EXPECT_EQ(closed.At(116, 100), Colour::Grey);
  EXPECT_TRUE(ShotShowsText(closed, 100, 460, Colour::Yellow, true, "PEAK - point : 100,"));

  Shot level = Load("level.png");
  EXPECT_EQ(level.At(200, 200), Colour::LightGrey);
  EXPECT_EQ(level.At(420, 218), Colour::DarkGrey);
  EXPECT_TRUE(ShotShowsText(level, 206, 206, Colour::White, true, "Level (0 - 32767) :"));
  EXPECT_EQ(level.At(364, 203), Colour::Black) << "the input field is sunken";
  EXPECT_EQ(level.At(416, 215), Colour::LightGrey);
  // block 0 reaches 24000, but the search starts after the cursor: nothing else does
  EXPECT_TRUE(ShowsTime("found.png", "00:10.00"));
}

TEST_F(MainViewRun, PeakSearchShowsThePeakBlockAndItsCounts) {
  std::vector<Sample> frames(20 * B + 5);
  // Frame 7·441 + 3 = 3090, in block 7.
  frames[7 * B + 3].left = 32767;
  // Frame 3·441 + 9 = 1332, in block 3, shown as point 10. Its magnitude of 32768 beats 32767, so
  // F4 lands here even though the cursor is at the end.
  frames[3 * B + 9].right = -32768;
  // Frame 8821 lies in the partial last block 20, which spans frames 8820 to 8824.
  frames[20 * B + 1].left = -32767;
  WriteFileBytes(dir / "peaks.wav", StereoWav(frames));
  ProgramRun run = RunHeadless({"peaks.wav"}, "key End\nkey F4\nshot peak.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot s = Load("peak.png");
  EXPECT_TRUE(ShotShowsText(s, 100, 450, Colour::White, true, "00:00.03"));
  EXPECT_TRUE(ShotShowsText(s, 100, 460, Colour::Yellow, true, "PEAK - point :  10,"));
  EXPECT_TRUE(ShotShowsText(s, 260, 460, Colour::Yellow, true, "val :  32768 p, "));
  EXPECT_TRUE(ShotShowsText(s, 390, 460, Colour::Yellow, true, " 0.00 dB"));
  EXPECT_TRUE(ShotShowsText(s, 100, 470, Colour::Yellow, true, "TotMaxPeaks :         3"));
}

TEST_F(MainViewRun, ClicksOnTheButtons) {
  struct Case {
    const char* what;
    const char* script;
    int status;
    // Rows span x 556 to 632. PLAY is y 160–173, LIST 174–187, HELP 188–201 and EXIT 202–215, as
    // the edge clicks below show.
    const char* time;  // shown in end.png when given
  } cases[] = {
      {"a click at 0,0 ends like Esc", "click 0 0\n", 0, nullptr},
      {"EXIT, top row", "click 600 202\n", 0, nullptr},
      {"EXIT, bottom row", "click 632 215\n", 0, nullptr},
      {"above, below, beside the row: nothing", "click 600 159\nclick 600 216\nclick 555 165\nclick 633 165\n"
       "key Right\nshot end.png\nkey Esc\n", 0, "00:00.01"},
      {"HELP, closed with Esc", "click 600 188\nkey Esc\nkey Right\nshot end.png\nkey Esc\n", 0, "00:00.01"},
      {"HELP, closed with a click", "click 556 201\nclick 10 10\nkey Right\nshot end.png\nkey Esc\n", 0, "00:00.01"},
      // PLAY starts playback; without the player it does nothing
      {"PLAY row", "click 600 160\nkey Right\nshot end.png\nkey Esc\n", 0, "00:00.01"},
      // LIST opens the list editor; Esc there brings the track back from its start
      {"LIST row", "key Right\nclick 600 187\nkey Esc\nkey Right\nshot end.png\nkey Esc\n", 0, "00:00.01"},
  };
  // Removed first so a shot left by an earlier case cannot satisfy this case.
  for (const Case& c : cases) {
    fs::remove(dir / "end.png");
    ProgramRun run = RunHeadless({"song.wav"}, c.script);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    // Cases that continue end with Right and a shot, which proves the main view still takes keys
    // after the clicks.
    if (c.time) {
      EXPECT_TRUE(ShowsTime("end.png", c.time)) << c.what;
    }
  }
  // HELP opens its box
  ProgramRun run = RunHeadless({"song.wav"}, "click 600 195\nshot help.png\nkey Esc\nkey Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShotShowsText(Load("help.png"), 124, 120, Colour::White, true, "KORA ver. 1.0"));
}

TEST_F(MainViewRun, HeldButtonRepeats) {
  // HELP held down comes back on every pass of the loop; moved onto EXIT still held, the
  // same press ends the program, with no click of its own.
  ProgramRun run = RunHeadless({"song.wav"}, "press 600 195\nwait 500\nmove 600 210\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Let go before the move: the program waits for input again (and the script runs dry).
  run = RunHeadless({"song.wav"}, "press 600 195\nwait 500\nrelease\nmove 600 210\n");
  // Status 3 is what the run reports when the script ends while the program still waits.
  EXPECT_EQ(run.status, 3) << run.err;
}

TEST_F(MainViewRun, F2SavesTheSettingsAndLeavesTheScreen) {
  // The file written at start-up holds the default 44100; loading a 22050 Hz track sets
  // FR, and only F2 writes that down.
  ProgramRun run = RunHeadless({"slow.wav"}, "shot before.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The settings file is written at start-up with the default rate even though slow.wav is 22050
  // Hz.
  EXPECT_NE(ReadText(dir / "kora.gf1").find("FR=44100"), std::string::npos);
  run = RunHeadless({"slow.wav"}, "shot before.png\nkey F2\nshot after.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadText(dir / "kora.gf1").find("FR=22050"), std::string::npos);
  // The two shots are byte-equal, so F2 leaves the screen exactly as it was.
  EXPECT_EQ(ReadFileBytes(dir / "before.png"), ReadFileBytes(dir / "after.png"));
}
