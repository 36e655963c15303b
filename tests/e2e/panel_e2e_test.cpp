// The control panel as a user meets it while a track plays: kora run headless on the
// virtual clock, its screenshots read at the panel's coordinates, and clicks and keys
// whose changes show on the screen and in kora.gf1 after F2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace {

class PanelRun : public ::testing::Test, public KoraSession {
 protected:
  Shot Load(const std::string& name) { return LoadShot(dir / name); }
  // A label cell's text at item place (x, y), and its value cell's.
  static bool ShowsItem(const Shot& s, int x, int y, const std::string& label, const std::string& value) {
    return ShotShowsText(s, x + 4, y + 3, Colour::Red, true, label) &&
           ShotShowsText(s, x + 44, y + 3, Colour::White, true, value);
  }
  std::string Config() { return ReadText(dir / "kora.gf1"); }
  bool Stored(const std::string& line) { return Config().find(line + "\r\n") != std::string::npos; }
  // The value a setting's line in kora.gf1 holds ("VI=190   ; ..." gives "190").
  std::string StoredValue(const std::string& key) {
    std::string text = Config();
    size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return text.substr(at, text.find_first_of(" ;\r", at) - at);
  }
};

// The time display's reference point and its five glyphs: minutes' hundreds, tens, units,
// then seconds' tens and units, read as "MMM:SS".
constexpr int TimeX = 30, TimeY = 122;
std::string ShownTime(const Shot& s) {
  std::string t;
  for (int x : {TimeX, TimeX + 14, TimeX + 28, TimeX + 46, TimeX + 60}) {
    if (x == TimeX + 46) t += ':';
    t += ReadSegmentDigit(s, x, TimeY);
  }
  return t;
}
// The marks beside the digits: a minus for the time left, a ring for the playlist's times.
bool LeftMarkLit(const Shot& s) { return s.At(TimeX - 9, TimeY + 10) == Colour::Green; }
bool PlaylistMarkLit(const Shot& s) { return s.At(TimeX - 9, TimeY + 18) == Colour::Green; }

// The buttons a user clicks, by the middles of their areas.
constexpr const char* TimeOnOff = "130 125";
constexpr const char* TimeType = "130 139";
constexpr const char* VuSwitch = "405 172";
constexpr const char* Iteration = "460 172";
constexpr const char* DButton = "379 63";
constexpr const char* PauseButton = "350 163";
constexpr const char* PreviousButton = "178 164";
constexpr const char* NextButton = "318 164";

// The bar meters' lit part, above the two rows at the foot that an empty bar keeps green.
int LitBar(const Shot& s, int x) {
  return CountColour(s, x, 298, x + 4, 427, Colour::Green) + CountColour(s, x, 298, x + 4, 427, Colour::Yellow) +
         CountColour(s, x, 298, x + 4, 427, Colour::Red);
}

std::vector<uint8_t> Tone(uint32_t rate, uint16_t channels, uint16_t bits, int frames) {
  std::vector<uint8_t> data;
  int bytes = bits / 8;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      int v = (i * 37 % 2000 - 1000) * 12;
      if (bytes == 2) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
      } else {
        data.push_back(static_cast<uint8_t>((v >> 8) + 128));
      }
    }
  }
  return WavBytes(rate, channels, bits, data);
}

}  // namespace

TEST_F(PanelRun, PanelScreenBoxesItemsAndClicks) {
  WriteFileBytes(dir / "song.wav", Tone(44100, 2, 16, 10 * 44100));
  const std::string script =
      "key Enter\nwait 2500\nshot panel.png\n"
      // LVOL: bar end (512 held to 511), label right (+4, held to 511), label left (-4)
      "click 384 75\nwait 50\nclick 165 75 right\nwait 50\nclick 165 75\nwait 50\n"
      // type matrix: Q3 on while Q2 is off (refused back to 0), Q1 to 2, Q2 to 1, Q1 off (refused)
      "click 167 270\nwait 50\nclick 181 242\nwait 50\nclick 167 256\nwait 50\nclick 153 242\nwait 50\n"
      "shot items.png\n"
      // the Echo page and its PROP preset; the Flanger page; no page
      "key F9\nwait 50\nclick 134 308\nwait 50\nshot echo.png\nkey F8\nwait 50\nshot flanger.png\n"
      "key F5\nwait 50\nshot off.png\n"
      // pause and resume
      "click 350 163\nwait 300\nshot paused.png\nclick 350 163\nwait 300\nshot resumed.png\n"
      "key Esc\nwait 1500\nkey F2\nshot main.png\nkey Esc\n";
  ProgramRun run = RunHeadless({"song.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;

  Shot p = Load("panel.png");
  ASSERT_TRUE(p.loaded);
  EXPECT_TRUE(ShotShowsText(p, 480, 6, Colour::White, true, "Press ESC to abort."));
  EXPECT_TRUE(ShotShowsText(p, 6, 6, Colour::Green, true, "Playing GF1..."));
  EXPECT_TRUE(ShowsItem(p, 164, 57, "FREQ", "44100"));
  EXPECT_TRUE(ShowsItem(p, 164, 71, "LVOL", "  400"));
  EXPECT_TRUE(ShowsItem(p, 164, 85, "RVOL", "  400"));
  EXPECT_TRUE(ShowsItem(p, 164, 99, "LDIG", "  100"));
  EXPECT_TRUE(ShowsItem(p, 224, 217, "F-L1", "12000"));
  EXPECT_TRUE(ShowsItem(p, 124, 326, "Q-L1", "  2.0"));
  EXPECT_TRUE(ShowsItem(p, 320, 326, "K-L1", "  -28"));
  EXPECT_EQ(p.At(164 + 92 + 100, 75), Colour::White) << "LVOL marker at bar position 100";
  EXPECT_TRUE(ShotShowsText(p, 18, 220, Colour::White, true, "OFF     F5"));
  EXPECT_TRUE(ShotShowsText(p, 18, 248, Colour::White, true, "Equal.  F7"));
  EXPECT_TRUE(ShotShowsText(p, 406, 62, Colour::Yellow, true, "Right  : +10 s.", Colour::DarkBlue));
  EXPECT_TRUE(ShotShowsText(p, 151, 240, Colour::Green, true, "0"));
  EXPECT_TRUE(ShotShowsText(p, 165, 240, Colour::White, true, "1"));
  EXPECT_TRUE(ShotShowsText(p, 228, 309, Colour::Yellow, true, "FLAT"));
  EXPECT_TRUE(ShotShowsText(p, 592, 297, Colour::White, true, "0"));
  EXPECT_TRUE(ShotShowsText(p, 588, 412, Colour::White, true, "20"));
  EXPECT_EQ(p.At(72, 132), Colour::Green) << "time colon lit";
  EXPECT_EQ(p.At(33, 64), Colour::Green) << "green arc of the left needle meter";
  EXPECT_EQ(p.At(49 + 25, 92 - 21), Colour::Red) << "red arc";
  EXPECT_GT(CountColour(p, 568, 298, 572, 428, Colour::Green), 0) << "left bar meter lit";
  EXPECT_EQ(p.At(563, 300), Colour::White) << "0 dB tick";

  Shot items = Load("items.png");
  EXPECT_TRUE(ShowsItem(items, 164, 71, "LVOL", "  507"));
  EXPECT_TRUE(ShotShowsText(items, 179, 240, Colour::Green, true, "2")) << "Q1 type 2";
  EXPECT_TRUE(ShotShowsText(items, 165, 254, Colour::Green, true, "1")) << "Q2 type 1";
  EXPECT_TRUE(ShotShowsText(items, 151, 268, Colour::Green, true, "0")) << "Q3 stays off";

  Shot echo = Load("echo.png");
  EXPECT_TRUE(ShotShowsText(echo, 128, 305, Colour::Yellow, true, "PROP"));
  EXPECT_TRUE(ShowsItem(echo, 124, 217, "V-L1", "   75"));
  EXPECT_TRUE(ShowsItem(echo, 324, 217, "D-L1", " 1178"));
  Shot flanger = Load("flanger.png");
  EXPECT_TRUE(ShotShowsText(flanger, 128, 263, Colour::Green, true, "MIX"));
  EXPECT_TRUE(ShowsItem(flanger, 124, 217, "DEL", " 10.0"));
  Shot off = Load("off.png");
  EXPECT_FALSE(ShowsItem(off, 124, 217, "DEL", " 10.0"));
  EXPECT_TRUE(ShowsItem(off, 164, 57, "FREQ", "44100"));
  EXPECT_EQ(Load("paused.png").At(349, 165), Colour::Red);
  EXPECT_EQ(Load("resumed.png").At(349, 165), Colour::Grey);

  EXPECT_TRUE(ShotShowsText(Load("main.png"), 6, 6, Colour::White, true, "KORA ver. 1.0"));
  EXPECT_TRUE(Stored("LV=507   ; Left channel volume (0..511)")) << Config();
  EXPECT_TRUE(Stored("Q1=12000,20,-28,2"));
  EXPECT_TRUE(Stored("Q2=200,20,-40,1"));
  EXPECT_TRUE(Stored("Q3=2000,20,-40,0"));
  EXPECT_TRUE(Stored("E1=75,1178"));
  EXPECT_TRUE(Stored("E6=25,3534"));
}

// Home, Up and Right move where the next fill reads; the position the view gets back is
// the block after that fill (Esc comes once it is made, and stops at once; at 22050 Hz a
// half lasts 1.49 s).
TEST_F(PanelRun, SeekKeysMoveTheReadPosition) {
  WriteFileBytes(dir / "long.wav", Tone(22050, 1, 8, 20 * 22050));
  const std::string script =
      "key Enter\nwait 3000\nkey Home\nwait 1500\nkey Esc\nwait 2000\nshot home.png\n"
      "key Enter\nwait 3000\nkey Up\nkey Right\nwait 1500\nkey Esc\nwait 2000\nshot upright.png\nkey Esc\n";
  ProgramRun run = RunHeadless({"long.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  // One fill reads 32768 bytes of 8-bit mono: Home then a fill is block 74 of 441 bytes.
  EXPECT_TRUE(ShotShowsText(Load("home.png"), 100, 450, Colour::White, true, "00:01.48"));
  // The middle of the file, 10 s further, then a fill that reads the last bytes.
  EXPECT_TRUE(ShotShowsText(Load("upright.png"), 100, 450, Colour::White, true, "00:20.00"));
}

// The TYPE button and F1..F4 choose what the digits count; the position bar puts the
// second track of three (3 s, 20 s, 7 s) at 4.00 s and shows it at once. ON/OFF blanks the
// digits and greys the colon and the marks until it is switched on again.
TEST_F(PanelRun, TimeDisplayModesAndItsSwitch) {
  const uint32_t second = 44100;
  WriteFileBytes(dir / "z.wav", Tone(44100, 2, 16, 3 * second));
  WriteFileBytes(dir / "a.wav", Tone(44100, 2, 16, 20 * second));
  WriteFileBytes(dir / "b.wav", Tone(44100, 2, 16, 7 * second));
  WriteText(dir / "three.lst", "z.wav  Zed\r\na.wav  Aye\r\nb.wav  Bee\r\n");
  struct Case {
    const char* action;
    std::string time;  // at 4.00 s of the 20 s track
    bool leftMark, playlistMark;
  };
  // The pointer comes to TYPE from the position bar, where a press repeats: it crosses
  // the screen with no button down before it clicks.
  const Case cases[] = {
      {"move 130 139\nclick 130 139", "000:16", true, false},   // TYPE: the time left in the track
      {"move 130 139\nclick 130 139", "000:07", false, true},   // 3.00 before it + 4.00
      {"move 130 139\nclick 130 139", "000:23", true, true},    // 7.00 after it + 16.00 left
      {"move 130 139\nclick 130 139", "000:04", false, false},  // back to the time played
      {"key F3", "000:07", false, true},          {"key F2", "000:16", true, false},
      {"key F4", "000:23", true, true},           {"key F1", "000:04", false, false},
  };
  std::string script = "key PgUp\nkey Enter\nwait 1500\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    script += std::string(cases[i].action) + "\nclick 120 465\nshot mode" + std::to_string(i) + ".png\nwait 200\n";
  }
  script += std::string("key F3\nmove ") + TimeOnOff + "\nclick " + TimeOnOff +
            "\nshot off.png\nwait 800\nshot offpass.png\nclick " + TimeOnOff +
            "\nshot on.png\nwait 800\nshot onpass.png\nkey Esc\nwait 1500\nkey Esc\n";
  ProgramRun run = RunHeadless({"@three.lst"}, script);
  ASSERT_EQ(run.status, 0) << run.err;

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].action + std::string(" as row ") + std::to_string(i));
    Shot s = Load("mode" + std::to_string(i) + ".png");
    EXPECT_EQ(ShownTime(s), cases[i].time);
    EXPECT_EQ(LeftMarkLit(s), cases[i].leftMark);
    EXPECT_EQ(PlaylistMarkLit(s), cases[i].playlistMark);
    EXPECT_EQ(s.At(121, 466), Colour::White) << "the position marker at block 400 of 2000";
  }
  for (const char* name : {"off.png", "offpass.png"}) {
    SCOPED_TRACE(name);
    Shot off = Load(name);
    EXPECT_EQ(ShownTime(off), "   :  ");
    EXPECT_EQ(off.At(TimeX + 42, TimeY + 10), Colour::Silver) << "colon";
    EXPECT_FALSE(PlaylistMarkLit(off));
    EXPECT_TRUE(ShotShowsText(off, TimeX + 84, TimeY, Colour::White, true, "OFF"));
  }
  Shot on = Load("on.png");
  EXPECT_EQ(ShownTime(on), "   :  ") << "the digits wait for the next pass";
  EXPECT_EQ(on.At(TimeX + 42, TimeY + 10), Colour::Green);
  EXPECT_TRUE(PlaylistMarkLit(on));
  EXPECT_TRUE(ShotShowsText(on, TimeX + 84, TimeY, Colour::Green, true, "ON"));
  EXPECT_EQ(ShownTime(Load("onpass.png")).find_first_of(" ?"), std::string::npos);
}

// The VU switch stops the measuring (needles down to 0, bars empty) and starts it again;
// ITERATION steps VI by 10 within 0..200; F2 stores both.
TEST_F(PanelRun, VolumeMeterSwitchAndIteration) {
  WriteFileBytes(dir / "song.wav", Tone(44100, 2, 16, 10 * 44100));
  struct Step {
    const char* button;
    int clicks;
    const char* shown;
  };
  const Step steps[] = {{"left", 3, "10"}, {"left", 2, "0"}, {"right", 25, "200"}, {"left", 1, "190"}};
  std::string script = std::string("key Enter\nwait 1500\nshot on.png\nclick ") + VuSwitch +
                       "\nshot off.png\nwait 300\nshot offlater.png\n";
  for (size_t i = 0; i < std::size(steps); ++i) {
    for (int k = 0; k < steps[i].clicks; ++k) {
      script += std::string("click ") + Iteration + " " + steps[i].button + "\n";
    }
    script += "shot vi" + std::to_string(i) + ".png\n";
  }
  script += std::string("click ") + VuSwitch + "\nwait 300\nshot onagain.png\nkey Esc\nwait 1500\nkey F2\nkey Esc\n";
  ProgramRun run = RunHeadless({"song.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;

  for (const char* name : {"on.png", "onagain.png"}) {
    SCOPED_TRACE(name);
    Shot s = Load(name);
    EXPECT_TRUE(ShotShowsText(s, 396, 170, Colour::Green, true, "ON"));
    EXPECT_GT(LitBar(s, 568), 0);
    EXPECT_GT(LitBar(s, 618), 0);
  }
  for (const char* name : {"off.png", "offlater.png"}) {
    SCOPED_TRACE(name);
    Shot s = Load(name);
    EXPECT_TRUE(ShotShowsText(s, 396, 170, Colour::White, true, "OFF"));
    EXPECT_EQ(LitBar(s, 568), 0);
    EXPECT_EQ(LitBar(s, 618), 0);
    // Both needles at level 0: 27 degrees above the left horizontal of their pivots.
    EXPECT_EQ(s.At(35, 85), Colour::Black);
    EXPECT_EQ(s.At(100, 85), Colour::Black);
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_TRUE(ShotShowsText(Load("vi" + std::to_string(i) + ".png"), 510, 170, Colour::White, true, steps[i].shown))
        << steps[i].shown;
  }
  EXPECT_EQ(StoredValue("VI"), "190");
  EXPECT_EQ(StoredValue("VU"), "1");
}

// "D" gives FREQ the track's own rate, and like any change of FREQ it ends a pause: the
// card, standing still while paused, plays on.
TEST_F(PanelRun, DButtonTakesTheTracksRateAndEndsThePause) {
  WriteFileBytes(dir / "song.wav", Tone(22050, 1, 8, 10 * 22050));
  // Enter at 10 ms; the first audio sounds a ring of 65536 samples at 22050 Hz later. The
  // FREQ bar at 4010 ms, "D" at 4040, pause at 4060, "D" again at 4370.
  const std::string script = std::string("key Enter\nwait 4000\nclick 276 63\nshot fr.png\nmove ") + DButton +
                             "\nclick " + DButton + "\nshot d.png\nclick " + PauseButton +
                             "\nwait 300\nshot paused.png\nclick " + DButton +
                             "\nwait 300\nshot resumed.png\nkey Esc\nwait 2000\nkey F2\nkey Esc\n";
  ProgramRun run = RunCaptured({"song.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsItem(Load("fr.png"), 164, 57, "FREQ", "18000"));
  EXPECT_TRUE(ShowsItem(Load("d.png"), 164, 57, "FREQ", "22050"));
  EXPECT_EQ(Load("paused.png").At(349, 165), Colour::Red);
  Shot resumed = Load("resumed.png");
  EXPECT_EQ(resumed.At(349, 165), Colour::Grey);
  EXPECT_TRUE(ShowsItem(resumed, 164, 57, "FREQ", "22050"));
  EXPECT_EQ(StoredValue("FR"), "22050");

  // Frames of the recording, 44.1 a millisecond.
  std::vector<uint8_t> wav = ReadFileBytes(dir / "out.wav");
  auto frame = [&](uint64_t ms) {
    auto at = static_cast<std::ptrdiff_t>(44 + 4 * (ms * 441 / 10));
    return std::vector<uint8_t>(wav.begin() + at, wav.begin() + at + 4);
  };
  ASSERT_GT(wav.size(), 44u + 4 * 4700 * 441 / 10);
  int changesBefore = 0, changesWhilePaused = 0, changesAfter = 0;
  for (uint64_t ms = 3700; ms < 4000; ++ms) changesBefore += frame(ms) != frame(ms + 1);
  for (uint64_t ms = 4070; ms < 4360; ++ms) changesWhilePaused += frame(ms) != frame(ms + 1);
  for (uint64_t ms = 4380; ms < 4660; ++ms) changesAfter += frame(ms) != frame(ms + 1);
  EXPECT_GT(changesBefore, 100) << "the track sounds";
  EXPECT_EQ(changesWhilePaused, 0) << "the voices stand still";
  EXPECT_GT(changesAfter, 100) << "the voices play again";
}

// A track switch while playing: PgUp and the next button go one track on, PgDn and the
// previous button one back, never past either end; the panel is built anew for the new
// track (its title, place, FREQ at its rate, "Prepare GF1..." until two passes later).
TEST_F(PanelRun, TrackSwitchWhilePlaying) {
  WriteFileBytes(dir / "one.wav", Tone(44100, 2, 16, 8 * 44100));
  WriteFileBytes(dir / "two.wav", Tone(22050, 1, 8, 6 * 22050));
  WriteFileBytes(dir / "three.wav", Tone(32000, 2, 16, 6 * 32000));
  WriteText(dir / "three.lst", "one.wav  First\r\ntwo.wav  Second\r\nthree.wav  Third\r\n");
  struct Case {
    const char* name;
    int from;
    std::string action;
    int to;
    const char *title, *rate;
  };
  const Case cases[] = {
      {"PgUp", 1, "key PgUp", 2, "Second", "22050"},
      {"PgDn", 2, "key PgDn", 1, "First", "44100"},
      {"next button", 1, std::string("click ") + NextButton, 2, "Second", "22050"},
      {"previous button", 3, std::string("click ") + PreviousButton, 2, "Second", "22050"},
      {"PgUp on the last track", 3, "key PgUp", 3, "Third", "32000"},
      {"PgDn on the first track", 1, "key PgDn", 1, "First", "44100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script;
    for (int k = 1; k < c.from; ++k) script += "key PgUp\n";
    script += "key Enter\nwait 1500\n" + c.action +
              "\nshot switched.png\nwait 4000\nshot later.png\nkey Esc\nwait 3000\nshot main.png\nkey Esc\n";
    ProgramRun run = RunHeadless({"@three.lst"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string place = std::to_string(c.to) + "/3";
    Shot switched = Load("switched.png");
    EXPECT_TRUE(ShotShowsText(switched, 6, 20, Colour::Yellow, true, c.title, Colour::DarkBlue));
    EXPECT_TRUE(ShotShowsText(switched, 560, 124, Colour::White, true, place));
    EXPECT_TRUE(ShowsItem(switched, 164, 57, "FREQ", c.rate));
    EXPECT_TRUE(ShotShowsText(switched, 6, 6, Colour::Red, true, "Prepare GF1..."));
    EXPECT_TRUE(ShotShowsText(Load("later.png"), 6, 6, Colour::Green, true, "Playing GF1..."));
    Shot main = Load("main.png");
    EXPECT_TRUE(ShotShowsText(main, 6, 20, Colour::Yellow, true, c.title, Colour::DarkBlue));
    EXPECT_TRUE(ShotShowsText(main, 560, 124, Colour::White, true, place));
  }
}

// A fill that ends later than the card needs for a half finds the next half already
// free: the Idx box shows 0 and the warning comes up, until a later pass has waited again.
// Here the fill that starts when voice 0 leaves half 0 (764 ms, Enter at 20) stalls on a
// message box: its poll takes PgUp to track 2, which stopped being a WAV file when the
// script's first shot was written over it, and the box waits a second for Space.
TEST_F(PanelRun, SlowWarningWhileAFillFindsTheNextHalfFree) {
  WriteFileBytes(dir / "one.wav", Tone(44100, 2, 16, 10 * 44100));
  WriteFileBytes(dir / "two.png", Tone(44100, 2, 16, 44100));
  WriteText(dir / "two.lst", "one.wav  One\r\ntwo.png  Two\r\n");
  const std::string script =
      "shot two.png\nkey Enter\nwait 744\nkey PgUp\nwait 1000\nkey Space\nshot slow.png\nwait 600\n"
      "shot recovered.png\nkey Esc\nwait 1500\nkey Esc\n";
  ProgramRun run = RunHeadless({"@two.lst"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  Shot slow = Load("slow.png");
  EXPECT_TRUE(ShotShowsText(slow, 204, 6, Colour::Red, true, "WARNING ! System too slow !"));
  EXPECT_TRUE(ShotShowsText(slow, 568, 247, Colour::White, true, "0"));
  // The next pass waits again: 486 ms, until voice 0 leaves the half it plays.
  Shot recovered = Load("recovered.png");
  EXPECT_EQ(CountColour(recovered, 200, 5, 440, 14, Colour::Red), 0);
  EXPECT_TRUE(ShotShowsText(recovered, 568, 247, Colour::White, true, "486"));
}
