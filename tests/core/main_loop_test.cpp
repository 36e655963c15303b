// The main loop driven by scripted keys and clicks (virtual clock): cursor moves, zoom,
// titles, track changes, the buttons, held buttons, the searches, and the help box.
#include <gtest/gtest.h>

#include "core/help.h"
#include "core/main_loop.h"
#include "core/main_view.h"
#include "core/program_audio.h"
#include "core/search.h"
#include "core/view_fixture.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "host/script.h"
#include "playlist/playlist.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "wav/track.h"

namespace {

constexpr int B = 441;

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockKind(ClockKind::Virtual);
    ResetScreen();
    ClearKeyBuffer();
    MouseDetect();  // no button left held by an earlier case
    Zoom = 1;
    showTitles = 1;
    TotMaxPeaks = 0;
    secondPlaylist = Playlist();
    audio.AllocateFlangerTable();
    audio.AllocateRenderBuffer();
    audio.AllocateSampleRing();
    audio.CreateEngine();
  }
  // One track of blocks + extra frames at the rate (lastBlock = blocks when extra > 0).
  std::string MakeTrack(const std::string& name, int blocks, int extra, uint32_t rate = 44100) {
    std::string path = dir / name;
    WriteFileBytes(path, StereoWav(SilentFrames(static_cast<uint32_t>(blocks * B + extra)), rate));
    return path;
  }
  // Runs the loop on the script; it must end the loop (Esc, EXIT or a click at 0,0).
  void Run(const std::string& script) {
    std::string path = dir / "session.script";
    WriteText(path, script);
    std::string error;
    ASSERT_TRUE(LoadScript(path, error)) << error;
    MainLoop(audio, StartKey);
  }
  // The program's audio as start-up makes it; the loop's track changes point its engine
  // at the new track.
  ProgramAudio audio;
  TempDir dir;
};

std::string Keys(std::initializer_list<const char*> names) {
  std::string script;
  for (const char* name : names) script += std::string("key ") + name + "\n";
  return script + "key Esc\n";
}

}  // namespace

TEST_F(Loop, CursorMovesAndTheirLimits) {
  struct Case {
    uint32_t rate;
    std::initializer_list<const char*> keys;
    int32_t position;
  } cases[] = {
      {44100, {"Right"}, 1},
      {44100, {"Left"}, 0},                           // refused at the start
      {44100, {"Right", "Right", "Left"}, 1},
      {44100, {"Up"}, 100},
      {44100, {"Up", "Down", "Down"}, 0},             // the second Down is refused
      {44100, {"Right", "Down"}, 1},                  // never clamped to 0
      {44100, {"Ctrl-Right"}, 1000},                  // exactly to the last block
      {44100, {"Right", "Ctrl-Right"}, 1},            // one block too far: refused whole
      {44100, {"End"}, 1000},
      {44100, {"End", "Right"}, 1000},                // refused at the end
      {44100, {"End", "Down"}, 900},
      {44100, {"End", "Ctrl-Left"}, 0},
      {44100, {"End", "Left", "Ctrl-Left"}, 999},
      {44100, {"End", "Home"}, 0},
      {22050, {"Up"}, 50},                            // one second at 22050 Hz
      {22050, {"Ctrl-Right"}, 500},
      {22050, {"Ctrl-Right", "Ctrl-Right", "Ctrl-Right"}, 1000},
      {22050, {"End", "Ctrl-Left", "Down"}, 450},
  };
  for (const Case& c : cases) {
    UseTracks({MakeTrack("t.wav", 1000, 7, c.rate)});
    Run(Keys(c.keys));
    std::string what = std::to_string(c.rate) + " Hz:";
    for (const char* k : c.keys) what += std::string(" ") + k;
    EXPECT_EQ(CurrentTrack.position, c.position) << what;
    EXPECT_TRUE(ShowsText(100, 450, Colour::White, true, FormatTrackTime(BlockToTrackTime(c.position, c.rate)))) << what;
  }
}

TEST_F(Loop, ZoomTitlesAndKeysLeftOver) {
  struct Case {
    std::string script;
    uint16_t zoom;
    uint8_t titles;
  } cases[] = {
      {Keys({"+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+"}), 8192, 1},
      {Keys({"-"}), 1, 1},
      {Keys({"+", "+", "-"}), 2, 1},
      {Keys({"F9"}), 1, 0},
      {Keys({"F9", "F9"}), 1, 1},
      {"type ++++\nkey Esc\n", 2, 1},  // keys typed while one is handled are thrown away
  };
  UseTracks({MakeTrack("t.wav", 10, 0)});
  firstPlaylist.tracks[1].title = "The title";
  for (const Case& c : cases) {
    Zoom = 1;
    showTitles = 1;
    Run(c.script);
    EXPECT_EQ(Zoom, c.zoom) << c.script;
    EXPECT_EQ(showTitles, c.titles) << c.script;
  }
  EXPECT_TRUE(ShowsText(200, 450, Colour::White, true, "Zoom :    2 x"));
}

TEST_F(Loop, StartKeyOnlyEmptiesTheKeyboard) {
  UseTracks({MakeTrack("t.wav", 10, 0)});
  PushKey('+');  // waiting before the loop starts: StartKey only empties the buffer
  Run(Keys({}));
  EXPECT_EQ(Zoom, 1);
}

TEST_F(Loop, PageKeysChangeTrackAndReload) {
  std::vector<std::string> tracks = {MakeTrack("a.wav", 10, 0), MakeTrack("b.wav", 20, 0),
                                     MakeTrack("c.wav", 30, 0)};
  struct Case {
    int start;
    std::initializer_list<const char*> keys;
    int index;
    uint32_t lastBlock;
  } cases[] = {
      {1, {"PgUp"}, 2, 20},  {1, {"PgUp", "PgUp", "PgUp"}, 3, 30}, {2, {"PgDn"}, 1, 10},
      {1, {"PgDn"}, 1, 10},  {3, {"PgUp"}, 3, 30},
      {2, {"Right", "PgUp", "PgDn"}, 2, 20},
  };
  for (const Case& c : cases) {
    UseTracks(tracks, c.start);
    Run(Keys(c.keys));
    EXPECT_EQ(CurrentTrack.index, c.index);
    EXPECT_EQ(CurrentTrack.lastBlock, c.lastBlock);
  }
  // Even without a change of index the track is loaded again: back to its start.
  UseTracks(tracks, 3);
  Run(Keys({"End", "PgUp"}));
  EXPECT_EQ(CurrentTrack.index, 3);
  EXPECT_EQ(CurrentTrack.position, 0);
}

TEST_F(Loop, F7ExchangesPlaylistsOnlyWithASecondOne) {
  std::string a = MakeTrack("a.wav", 10, 0), b = MakeTrack("b.wav", 20, 0);
  UseTracks({a, a}, 2);
  Run(Keys({"F7"}));
  EXPECT_EQ(CurrentTrack.index, 2) << "an empty second list: nothing happens";
  secondPlaylist.count = 1;
  secondPlaylist.tracks[1] = {b, "", {}};
  Run(Keys({"F7"}));
  EXPECT_EQ(CurrentTrack.index, 1);
  EXPECT_EQ(CurrentTrack.lastBlock, 20u);
  EXPECT_EQ(firstPlaylist.count, 1);
  EXPECT_EQ(secondPlaylist.count, 2);
}

TEST_F(Loop, ClicksOnTheButtonRow) {
  UseTracks({MakeTrack("t.wav", 10, 0)});
  struct Case {
    const char* script;
    int32_t position;
  } cases[] = {
      {"click 0 0\n", 0},                                // ends like Esc
      {"click 600 208\n", 0},                            // EXIT
      {"click 600 150\nkey Right\nkey Esc\n", 1},        // above the row: nothing
      {"click 600 216\nkey Right\nkey Esc\n", 1},        // below the row: nothing
      {"click 555 165\nkey Right\nkey Esc\n", 1},        // left of the row
      {"click 633 165\nkey Right\nkey Esc\n", 1},        // right of the row
      // PLAY plays through the card: the whole-program tests run it
      {"click 600 179\nkey Esc\nkey Right\nkey Esc\n", 1},  // LIST, left with Esc
      {"click 600 193\nkey Esc\nkey Right\nkey Esc\n", 1},  // HELP, closed with Esc
      {"click 600 193\nclick 10 10\nkey Esc\n", 0},      // HELP, closed with a click
  };
  for (const Case& c : cases) {
    CurrentTrack.position = 0;
    ReadBlock(0);
    Run(c.script);
    EXPECT_EQ(CurrentTrack.position, c.position) << c.script;
  }
}

TEST_F(Loop, HeldButtonCountsOnEveryPass) {
  UseTracks({MakeTrack("t.wav", 10, 0)});
  // HELP held: the box comes up again and again; moved onto EXIT while still held, the
  // held button ends the loop without any new click.
  uint64_t start = ProgramTimeUs();
  Run("press 600 193\nwait 300\nmove 600 208\n");
  EXPECT_GE(ProgramTimeUs() - start, 300u * 1000);
  EXPECT_LT(ProgramTimeUs() - start, 400u * 1000);
}

TEST_F(Loop, EscInsideSubScreensDoesNotEndTheLoop) {
  std::vector<Frame> frames = SilentFrames(10 * B);
  frames[6 * B + 3] = {2000, 0};
  frames[8 * B] = {0, 9000};
  WriteFileBytes(dir / "t.wav", StereoWav(frames));
  UseTracks({dir / "t.wav"});
  struct Case {
    const char* script;
    int32_t position;
  } cases[] = {
      {"key F1\nkey Esc\nkey Right\nkey Esc\n", 1},               // help
      {"key F5\nkey Esc\nkey Right\nkey Esc\n", 1},               // level dialog
      {"key F5\ntype 1000\nkey Enter\nkey Esc\n", 6},             // level found
      {"key F5\ntype 1000\nkey Enter\nkey F5\nkey Enter\nkey Esc\n", 8},  // again, same level
      {"key F4\nkey Esc\n", 8},                                   // peak
  };
  for (const Case& c : cases) {
    CurrentTrack.position = 0;
    ReadBlock(0);
    TotMaxPeaks = 0;
    Run(c.script);
    EXPECT_EQ(CurrentTrack.position, c.position) << c.script;
  }
  EXPECT_TRUE(ShowsText(100, 460, Colour::Yellow, true, "PEAK - point :   1,"));
  EXPECT_TRUE(ShowsText(260, 460, Colour::Yellow, true, "val :   9000 p, "));
}

TEST_F(Loop, HelpBoxLinesAndTrackFormat) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    uint32_t bytes;
    const char* info;
    const char* size;
  } cases[] = {
      {44100, 2, 16, 1764000, "WAV info   : 44100 Hz, 16 bits, stereo.", "Sound size : 1764000 bytes."},
      {11025, 1, 8, 1000, "WAV info   : 11025 Hz, 8 bits, mono.", "Sound size : 1000 bytes."},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / "f.wav", WavBytes(c.rate, c.channels, c.bits, std::vector<uint8_t>(c.bytes)));
    UseTracks({dir / "f.wav"});
    ResetScreen();
    mainKey = Key::Esc;
    PushKey(Key::Extended);  // an extended key: only its first code is taken here
    PushKey(Scan::F1);
    ShowHelp();
    EXPECT_EQ(mainKey, Key::Enter);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), Scan::F1);
    EXPECT_TRUE(ShowsText(124, 170, Colour::White, true, c.info));
    EXPECT_TRUE(ShowsText(124, 180, Colour::White, true, c.size));
  }
  const char* lines[] = {
      "KORA ver. 1.0", "(one chunk format only)", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, "Keys :", nullptr,
      "Right, Left      +,-  0.01 sek",
      "Up, Down         +,-  1.00 sek",
      "Ctrl-Right, Left +,- 10.00 sek",
      "Home, End        Go To Start / End",
      "F1               Help",
      "F2               Save Config",
      "F3               Show Filter",
      "F4               Search & Show Max Peak",
      "F5               Search Level",
      "F7               Exchange Playlists (First/Second)",
      "F9               Exchange Names (Filename/Title)",
      "F10              Save WAV with digital effects",
      "Enter            Play GF1",
      "+, -             Zoom",
      "PgUp, PgDown     Next, Prev Track",
      "Alt-P            Edit Play List",
  };
  for (int i = 0; i < static_cast<int>(std::size(lines)); ++i) {
    if (lines[i]) {
      EXPECT_TRUE(ShowsText(124, 120 + 10 * i, Colour::White, true, lines[i])) << lines[i];
    }
  }
  EXPECT_EQ(screenPixels[100 * ScreenWidth + 116], 15) << "titled box";
  EXPECT_EQ(screenPixels[405 * ScreenWidth + 530], 14);
}
