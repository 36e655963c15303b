// The control panel as a user meets it while a track plays: kora run headless on the
// virtual clock, its screenshots read at the panel's coordinates, and clicks and keys
// whose changes show on the screen and in kora.gf1 after F2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"

namespace {

class PanelRun : public ::testing::Test, public KoraSession {
 protected:
  Shot Load(const std::string& name) { return LoadShot(dir / name); }
  // A label cell's text at item place (x, y), and its value cell's.
  static bool ShowsItem(const Shot& s, int x, int y, const std::string& label, const std::string& value) {
    return ShotShowsText(s, x + 4, y + 3, 8, true, label) && ShotShowsText(s, x + 44, y + 3, 2, true, value);
  }
  std::string Config() { return ReadText(dir / "kora.gf1"); }
  bool Stored(const std::string& line) { return Config().find(line + "\r\n") != std::string::npos; }
};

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
  EXPECT_TRUE(ShotShowsText(p, 480, 6, 2, true, "Press ESC to abort."));
  EXPECT_TRUE(ShotShowsText(p, 6, 6, 9, true, "Playing GF1..."));
  EXPECT_TRUE(ShowsItem(p, 164, 57, "FREQ", "44100"));
  EXPECT_TRUE(ShowsItem(p, 164, 71, "LVOL", "  400"));
  EXPECT_TRUE(ShowsItem(p, 164, 85, "RVOL", "  400"));
  EXPECT_TRUE(ShowsItem(p, 164, 99, "LDIG", "  100"));
  EXPECT_TRUE(ShowsItem(p, 224, 217, "F-L1", "12000"));
  EXPECT_TRUE(ShowsItem(p, 124, 326, "Q-L1", "  2.0"));
  EXPECT_TRUE(ShowsItem(p, 320, 326, "K-L1", "  -28"));
  EXPECT_EQ(p.At(164 + 92 + 100, 75), 2) << "LVOL marker at bar position 100";
  EXPECT_TRUE(ShotShowsText(p, 18, 220, 2, true, "OFF     F5"));
  EXPECT_TRUE(ShotShowsText(p, 18, 248, 2, true, "Equal.  F7"));
  EXPECT_TRUE(ShotShowsText(p, 406, 62, 11, true, "Right  : +10 s.", 3));
  EXPECT_TRUE(ShotShowsText(p, 151, 240, 9, true, "0"));
  EXPECT_TRUE(ShotShowsText(p, 165, 240, 2, true, "1"));
  EXPECT_TRUE(ShotShowsText(p, 228, 309, 11, true, "FLAT"));
  EXPECT_TRUE(ShotShowsText(p, 592, 297, 2, true, "0"));
  EXPECT_TRUE(ShotShowsText(p, 588, 412, 2, true, "20"));
  EXPECT_EQ(p.At(72, 132), 9) << "time colon lit";
  EXPECT_EQ(p.At(33, 64), 9) << "green arc of the left needle meter";
  EXPECT_EQ(p.At(49 + 25, 92 - 21), 8) << "red arc";
  EXPECT_GT(CountColour(p, 568, 298, 572, 428, 9), 0) << "left bar meter lit";
  EXPECT_EQ(p.At(563, 300), 2) << "0 dB tick";

  Shot items = Load("items.png");
  EXPECT_TRUE(ShowsItem(items, 164, 71, "LVOL", "  507"));
  EXPECT_TRUE(ShotShowsText(items, 179, 240, 9, true, "2")) << "Q1 type 2";
  EXPECT_TRUE(ShotShowsText(items, 165, 254, 9, true, "1")) << "Q2 type 1";
  EXPECT_TRUE(ShotShowsText(items, 151, 268, 9, true, "0")) << "Q3 stays off";

  Shot echo = Load("echo.png");
  EXPECT_TRUE(ShotShowsText(echo, 128, 305, 11, true, "PROP"));
  EXPECT_TRUE(ShowsItem(echo, 124, 217, "V-L1", "   75"));
  EXPECT_TRUE(ShowsItem(echo, 324, 217, "D-L1", " 1178"));
  Shot flanger = Load("flanger.png");
  EXPECT_TRUE(ShotShowsText(flanger, 128, 263, 9, true, "MIX"));
  EXPECT_TRUE(ShowsItem(flanger, 124, 217, "DEL", " 10.0"));
  Shot off = Load("off.png");
  EXPECT_FALSE(ShowsItem(off, 124, 217, "DEL", " 10.0"));
  EXPECT_TRUE(ShowsItem(off, 164, 57, "FREQ", "44100"));
  EXPECT_EQ(Load("paused.png").At(349, 165), 8);
  EXPECT_EQ(Load("resumed.png").At(349, 165), 0);

  EXPECT_TRUE(ShotShowsText(Load("main.png"), 6, 6, 2, true, "KORA ver. 1.0"));
  EXPECT_TRUE(Stored("LV=507   ; Left channel volume (0..511)")) << Config();
  EXPECT_TRUE(Stored("Q1=12000,20,-28,2"));
  EXPECT_TRUE(Stored("Q2=200,20,-40,1"));
  EXPECT_TRUE(Stored("Q3=2000,20,-40,0"));
  EXPECT_TRUE(Stored("E1=75,1178"));
  EXPECT_TRUE(Stored("E6=25,3534"));
}

// Home, Up and Right move where the next fill reads; the position the view gets back is
// the block after that fill.
TEST_F(PanelRun, SeekKeysMoveTheReadPosition) {
  WriteFileBytes(dir / "long.wav", Tone(22050, 1, 8, 20 * 22050));
  const std::string script =
      "key Enter\nwait 3000\nkey Home\nkey Esc\nwait 2000\nshot home.png\n"
      "key Enter\nwait 3000\nkey Up\nkey Right\nkey Esc\nwait 2000\nshot upright.png\nkey Esc\n";
  ProgramRun run = RunHeadless({"long.wav"}, script);
  ASSERT_EQ(run.status, 0) << run.err;
  // One fill reads 32768 bytes of 8-bit mono: Home then a fill is block 74 of 441 bytes.
  EXPECT_TRUE(ShotShowsText(Load("home.png"), 100, 450, 2, true, "00:01.48"));
  // The middle of the file, 10 s further, then a fill that reads the last bytes.
  EXPECT_TRUE(ShotShowsText(Load("upright.png"), 100, 450, 2, true, "00:20.00"));
}
