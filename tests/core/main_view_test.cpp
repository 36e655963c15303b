// The main view's drawing: scale, waveform, peak marks and texts of the block on screen,
// the title bar, the info box and the times around the current track.
#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "core/main_view.h"
#include "core/search.h"
#include "core/view_fixture.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "playlist/playlist.h"
#include "ui/colours.h"
#include "ui/track_info.h"
#include "wav/track.h"

namespace {

// Reads the screen buffer row by row: pixel (x, y) sits at index y * ScreenWidth + x.
int Pixel(int x, int y) { return screenPixels[y * ScreenWidth + x]; }

// Screen position of frame i (1..441) and of a sample value at zoom 1.
int FrameX(int i) { return 101 + i; }
// At zoom 1 the zero line is y 240 and each 160 counts move one pixel up, with integer division:
// 8000 gives 190, -16000 gives 340, 24000 gives 90 and 32767 gives 36. FrameX puts frame 1 at x
// 102 and frame 441 at x 542, inside the view's frame from x 100 to 543.
int SampleScreenY(int v) { return 240 - v / 160; }

class MainView : public ::testing::Test {
 protected:
  // Zoom, showTitles and TotMaxPeaks are globals that outlive a test. TotMaxPeaks at 0 blanks the
  // TotMaxPeaks line, and showTitles at 1 puts the playlist title in the title bar.
  void SetUp() override {
    ResetScreen();
    ClearKeyBuffer();
    Zoom = 1;
    showTitles = 1;
    TotMaxPeaks = 0;
  }
  // Writes the frames as a.wav and makes it the only playlist entry, current and read at block 0;
  // a second call replaces both the file and the track.
  void Open(const std::vector<Frame>& frames) {
    WriteFileBytes(dir / "a.wav", StereoWav(frames));
    UseTracks({dir / "a.wav"});
  }
  TempDir dir;
};

}  // namespace

TEST(ScaleLabels, DecibelsOfTheTickLines) {
  struct Case {
    int line;
    uint16_t zoom;
    const char* text;
  } cases[] = {
      {1, 1, "-12.2"}, {-1, 1, "-12.2"}, {2, 1, " -6.2"}, {4, 1, " -0.2"}, {-4, 1, " -0.2"},
      {0, 1, "-92.0"}, {0, 8192, "-92.0"}, {1, 2, "-18.3"}, {1, 8192, "-90.5"}, {4, 8192, "-78.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleLabel(c.line, c.zoom), c.text) << c.line << " x" << c.zoom;
}

// FindBlockPeak looks at the 441 frames of block 0. The larger magnitude wins, so -32768 beats
// 32767. On equal magnitudes the earlier frame wins, and inside a frame left wins, except in frame
// 1, where right wins a tie.
TEST_F(MainView, PeakOfTheBlockOnScreen) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Frame>> frames;  // frame number (1..441) and its samples
    int frame, value, magnitude;
  } cases[] = {
      {"silence: frame 1, magnitude 0", {}, 1, 0, 0},
      {"-32768 counts 32768", {{9, {100, -32768}}, {20, {32767, 0}}}, 9, -32768, 32768},
      {"the first of equal peaks wins", {{30, {0, -500}}, {40, {500, 0}}}, 30, -500, 500},
      {"left before right in a frame", {{5, {700, -700}}}, 5, 700, 700},
      {"frame 1 takes right on a tie", {{1, {300, -300}}}, 1, -300, 300},
      {"frame 1 takes the larger left", {{1, {-301, 300}}}, 1, -301, 301},
      {"the last frame", {{441, {2, 1000}}}, 441, 1000, 1000},
  };
  for (const Case& c : cases) {
    // Two blocks of silence, so block 0 holds all 441 frames the cases place.
    std::vector<Frame> frames = SilentFrames(441 * 2);
    // The case table numbers frames from 1 and the vector from 0.
    for (auto [i, f] : c.frames) frames[i - 1] = f;
    Open(frames);
    BlockPeak peak = FindBlockPeak();
    EXPECT_EQ(peak.frame, c.frame) << c.what;
    EXPECT_EQ(peak.value, c.value) << c.what;
    EXPECT_EQ(peak.magnitude, c.magnitude) << c.what;
  }
}

TEST_F(MainView, WaveViewDrawsFrameScaleWaveAndPeak) {
  std::vector<Frame> frames = SilentFrames(441 * 3);
  // Every frame of block 0 has left at 8000 and right at -16000, so the two polylines run flat at
  // y 190 and y 340.
  for (int i = 0; i < 441; ++i) frames[i] = {static_cast<int16_t>(8000), static_cast<int16_t>(-16000)};
  frames[99] = {24000, -16000};  // frame 100 holds the peak
  Open(frames);
  DrawWaveView(1);

  // frame of the view
  for (auto [x, y] : {std::pair{100, 34}, {543, 34}, {100, 446}, {543, 446}, {300, 34}, {300, 446}, {100, 200}, {543, 200}}) {
    EXPECT_EQ(Pixel(x, y), Colour::White) << x << "," << y;
  }
  // ticks and labels of the scale
  EXPECT_EQ(Pixel(95, 240), Colour::White);
  EXPECT_EQ(Pixel(95, 190), Colour::White);
  EXPECT_EQ(Pixel(95, 440), Colour::White);
  EXPECT_TRUE(ShowsText(40, 187, Colour::White, true, "-12.2"));
  EXPECT_TRUE(ShowsText(40, 237, Colour::White, true, "-92.0"));
  EXPECT_TRUE(ShowsText(40, 437, Colour::White, true, " -0.2"));
  // the channels as polylines: left (8000) 50 pixels above the zero line, right below it
  EXPECT_EQ(Pixel(FrameX(50), SampleScreenY(8000)), Colour::Red);
  EXPECT_EQ(Pixel(FrameX(50), SampleScreenY(-16000)), Colour::Green);
  EXPECT_EQ(Pixel(FrameX(200), 240), Colour::Yellow) << "zero line";
  EXPECT_EQ(Pixel(FrameX(200), SampleScreenY(24000)), Colour::Yellow) << "peak's level line";
  // The peak's frame line runs down x 201 (frame 100) from y 35 to 445, between the white frame
  // rows at 34 and 446.
  EXPECT_EQ(Pixel(FrameX(100), 300), Colour::Yellow) << "peak's frame line";
  EXPECT_EQ(Pixel(FrameX(100), 35), Colour::Yellow);
  EXPECT_EQ(Pixel(FrameX(100), 445), Colour::Yellow);
  EXPECT_EQ(Pixel(FrameX(100), 446), Colour::White) << "the frame line stays on the frame";
  // texts below the view
  EXPECT_TRUE(ShowsText(100, 450, Colour::White, true, "00:00.00"));
  EXPECT_TRUE(ShowsText(200, 450, Colour::White, true, "Zoom :    1 x"));
  // The point is the peak's frame number, and the dB text is 20 * log10(24000 / 32768) = -2.70.
  EXPECT_TRUE(ShowsText(100, 460, Colour::Yellow, true, "PEAK - point : 100,"));
  EXPECT_TRUE(ShowsText(260, 460, Colour::Yellow, true, "val :  24000 p, "));
  EXPECT_TRUE(ShowsText(390, 460, Colour::Yellow, true, "-2.70 dB"));
  // With TotMaxPeaks at 0, the line below the peak texts is 24 blanks.
  EXPECT_TRUE(ShowsText(100, 470, Colour::Yellow, true, std::string(24, ' '))) << "no TotMaxPeaks line at 0";
}

TEST_F(MainView, ZoomMagnifiesAndClipsTheWave) {
  std::vector<Frame> frames = SilentFrames(441);
  for (Frame& f : frames) f = {100, 20000};
  Open(frames);
  DrawWaveView(4);
  // At zoom 4, left 100 is drawn as 400, two pixels above the zero line at y 238. Right 20000
  // would be 80000 and is held at 32767, which is y 36. The label -24.3 is two doublings below
  // -12.2.
  EXPECT_EQ(Pixel(FrameX(50), SampleScreenY(400)), Colour::Red) << "100 x 4";
  EXPECT_EQ(Pixel(FrameX(50), SampleScreenY(32767)), Colour::Yellow) << "20000 x 4 is held at 32767, where the peak line lies";
  EXPECT_TRUE(ShowsText(40, 187, Colour::White, true, "-24.3"));
  EXPECT_TRUE(ShowsText(200, 450, Colour::White, true, "Zoom :    4 x"));
  EXPECT_TRUE(ShowsText(260, 460, Colour::Yellow, true, "val :  20000 p, ")) << "peak values ignore the zoom";
}

TEST_F(MainView, PeakTextsOfSilenceFullScaleAndCountedPeaks) {
  Open(SilentFrames(441));
  // The count is set by hand before drawing, and the line prints it as it stands.
  TotMaxPeaks = 12;
  DrawWaveView(1);
  EXPECT_TRUE(ShowsText(100, 460, Colour::Yellow, true, "PEAK - point :   1,"));
  EXPECT_TRUE(ShowsText(260, 460, Colour::Yellow, true, "val :      0 p, "));
  EXPECT_TRUE(ShowsText(390, 460, Colour::Yellow, true, "        ")) << "no dB text for silence";
  EXPECT_TRUE(ShowsText(100, 470, Colour::Yellow, true, "TotMaxPeaks :        12"));

  std::vector<Frame> full = SilentFrames(441);
  // Frame 4's right channel at -32768 gives magnitude 32768, the full-scale reference, so the dB
  // text is 20 * log10(1) = 0.00.
  full[3].right = -32768;
  Open(full);
  DrawWaveView(1);
  EXPECT_TRUE(ShowsText(260, 460, Colour::Yellow, true, "val :  32768 p, "));
  EXPECT_TRUE(ShowsText(390, 460, Colour::Yellow, true, " 0.00 dB"));
}

TEST_F(MainView, InfoBoxAndTimesAroundTheCurrentTrack) {
  // Three tracks of 1 s, 2 s and 3 s; the second is current.
  std::vector<std::string> paths;
  for (int seconds = 1; seconds <= 3; ++seconds) {
    std::string path = dir / ("t" + std::to_string(seconds) + ".wav");
    // At 44100 frames a second, the files last exactly 1, 2 and 3 seconds.
    WriteFileBytes(path, StereoWav(SilentFrames(44100 * seconds)));
    paths.push_back(path);
  }
  UseTracks(paths, 2);
  // Playlist entries count from 1, so entry 2 is the current track.
  firstPlaylist.tracks[2].title = "Second song";
  ShowTrackInfo();
  // timeBefore holds the length of the track before the current one (1 s), and timeAfter the
  // length of the track after it (3 s).
  EXPECT_EQ(timeBefore, (TrackTime{0, 1, 0}));
  EXPECT_EQ(timeAfter, (TrackTime{0, 3, 0}));
  EXPECT_TRUE(ShowsText(6, 20, Colour::Yellow, true, "Second song", Colour::DarkBlue));
  EXPECT_EQ(Pixel(0, 18), Colour::DarkBlue);
  EXPECT_EQ(Pixel(639, 28), Colour::DarkBlue);
  EXPECT_TRUE(ShowsText(560, 60, Colour::Yellow, true, "Time"));
  // Time shows the current track's length, TT the sum of all three (1 + 2 + 3 = 6 s), and WAV the
  // entry number over the count.
  EXPECT_TRUE(ShowsText(560, 72, Colour::White, true, "00:02.00"));
  EXPECT_TRUE(ShowsText(560, 86, Colour::Yellow, true, "TT"));
  EXPECT_TRUE(ShowsText(560, 98, Colour::White, true, "00:06.00"));
  EXPECT_TRUE(ShowsText(560, 112, Colour::Yellow, true, "WAV"));
  EXPECT_TRUE(ShowsText(560, 124, Colour::White, true, "2/3"));
  EXPECT_EQ(Pixel(555, 40), Colour::LightGrey) << "raised titled box";
  EXPECT_EQ(Pixel(557, 56), Colour::DarkGrey) << "sunken inner box";

  // With showTitles at 0, the title bar shows the file path instead of the title.
  showTitles = 0;
  DrawTitleBar();
  EXPECT_TRUE(ShowsText(6, 20, Colour::Yellow, true, paths[1], Colour::DarkBlue));

  // With entry 1 current, nothing comes before it and 2 + 3 = 5 s comes after it.
  UseTracks(paths, 1);
  ShowTrackInfo();
  EXPECT_EQ(timeBefore, (TrackTime{0, 0, 0}));
  EXPECT_EQ(timeAfter, (TrackTime{0, 5, 0}));
}

TEST_F(MainView, MainScreenLayout) {
  WriteFileBytes(dir / "a.wav", StereoWav(SilentFrames(441)));
  UseTracks({dir / "a.wav"});
  // Both are set first to show that MainScreen clears them: the pending key goes to 0 and the
  // level text to empty.
  levelText = "123";
  mainKey = Key::Esc;
  MainScreen();
  EXPECT_EQ(mainKey, 0);
  EXPECT_TRUE(levelText.empty());
  EXPECT_TRUE(ShowsText(6, 6, Colour::White, true, "KORA ver. 1.0"));
  EXPECT_TRUE(ShowsText(180, 6, Colour::Red, true, "Left"));
  EXPECT_TRUE(ShowsText(240, 6, Colour::Green, true, "Right"));
  EXPECT_TRUE(ShowsText(320, 6, Colour::White, true, "F1 - Help"));
  const char* labels[] = {"PLAY", "LIST", "HELP", "EXIT"};
  for (int k = 0; k < 4; ++k) {
    // The four buttons stand 14 pixels apart from y 160. Each is light grey at its top left, dark
    // grey at its bottom right and grey inside, with its label 3 pixels lower at x 581.
    int y = 160 + 14 * k;
    EXPECT_EQ(Pixel(555, y), Colour::LightGrey) << labels[k];
    EXPECT_EQ(Pixel(635, y + 12), Colour::DarkGrey) << labels[k];
    EXPECT_EQ(Pixel(560, y + 6), Colour::Grey) << labels[k];
    EXPECT_TRUE(ShowsText(581, 163 + 14 * k, Colour::White, true, labels[k])) << labels[k];
  }
  // The info box already shows the entry number for the only track.
  EXPECT_TRUE(ShowsText(560, 124, Colour::White, true, "1/1"));
  EXPECT_EQ(Pixel(300, 300), Colour::Grey) << "no waveform yet";
}
