// Playback as a listener meets it: kora run headless on the virtual clock with --capture,
// and the recording compared, frame by frame, with what the card's fourteen voices make of
// the engine's output (the track itself with every digital effect off).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "card/card_voice.h"
#include "gf1/gf1.h"
#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace {

constexpr int HalfRing = 65536;      // samples of one channel area: the first audio sounds a ring after voice 0 starts
constexpr uint64_t FramesPerMs10 = 441;  // 44.1 frames a millisecond, in tenths

struct Stereo {
  std::vector<int16_t> left, right;
  size_t Frames() const { return left.size(); }
};

// A signal that is never 0 at its start, different on each side and in each track.
Stereo Signal(int frames, int seed) {
  Stereo s;
  for (int i = 0; i < frames; ++i) {
    s.left.push_back(static_cast<int16_t>(1000 + seed * 700 + (i * (7 + seed)) % 20000 - 10000 * (i / 5000 % 2)));
    s.right.push_back(static_cast<int16_t>(-2000 - seed * 300 - (i * (11 + seed)) % 15000));
  }
  return s;
}

std::vector<uint8_t> WavOf(const Stereo& s) {
  std::vector<uint8_t> data;
  for (size_t i = 0; i < s.Frames(); ++i) {
    for (int16_t v : {s.left[i], s.right[i]}) {
      data.push_back(static_cast<uint8_t>(v));
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  }
  return WavBytes(44100, 2, 16, data);
}

Stereo ReadCapture(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  Stereo s;
  for (size_t at = 44; at + 4 <= bytes.size(); at += 4) {
    s.left.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
    s.right.push_back(static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8));
  }
  return s;
}

struct Voice {
  uint16_t vol = 0, bal = 0, del = 0;
};
using Voices = std::vector<Voice>;  // V0..VD

Voices DefaultVoices() {
  Voices v(14);
  for (int i = 0; i < 14; ++i) v[i] = {static_cast<uint16_t>(i == 0 || i == 7 ? 100 : 0), static_cast<uint16_t>(i < 7 ? 0 : 15), 0};
  return v;
}

// The frame at which the card's clock stands at program time ms.
uint64_t FrameAt(uint64_t ms) { return ms * FramesPerMs10 / 10; }

// What the card plays from frame start on for a playback whose voices started at program
// time enterMs (each one del ms later), with LV = RV = 400 and FR = 44100: voice v plays
// sample k of its channel a whole ring after its own start.
Stereo Mix(const Stereo& track, const Voices& voices, uint64_t enterMs, uint64_t start, uint64_t end) {
  Stereo out;
  for (uint64_t f = start; f < end; ++f) {
    int32_t left = 0, right = 0;
    for (int v = 0; v < 14; ++v) {
      const Voice& voice = voices[v];
      uint64_t began = FrameAt(enterMs + voice.del) + HalfRing;
      if (f < began || f - began >= track.Frames()) continue;
      int32_t sample = (v < 7 ? track.left : track.right)[f - began];
      uint16_t index = static_cast<uint16_t>(400 * voice.vol / 100);
      VoiceGains gains = GainsFor(static_cast<uint16_t>(Gf1VolumeTable[index] << 4), static_cast<uint8_t>(voice.bal));
      left += (sample * gains.left) >> 16;
      right += (sample * gains.right) >> 16;
    }
    out.left.push_back(static_cast<int16_t>(std::clamp(left, -32768, 32767)));
    out.right.push_back(static_cast<int16_t>(std::clamp(right, -32768, 32767)));
  }
  return out;
}

// Counts the frames of the capture from `at` on that differ from the expected ones.
int Differences(const Stereo& capture, uint64_t at, const Stereo& expected, std::string& first) {
  int count = 0;
  for (size_t i = 0; i < expected.Frames(); ++i) {
    bool same = at + i < capture.Frames() && capture.left[at + i] == expected.left[i] &&
                capture.right[at + i] == expected.right[i];
    if (!same && count++ == 0) {
      first = "frame " + std::to_string(at + i) + ": expected " + std::to_string(expected.left[i]) + "," +
              std::to_string(expected.right[i]);
      if (at + i < capture.Frames()) {
        first += " got " + std::to_string(capture.left[at + i]) + "," + std::to_string(capture.right[at + i]);
      }
    }
  }
  return count;
}

uint64_t FirstSound(const Stereo& s, uint64_t from) {
  for (uint64_t f = from; f < s.Frames(); ++f) {
    if (s.left[f] != 0 || s.right[f] != 0) return f;
  }
  return s.Frames();
}

class PlaybackRun : public ::testing::Test, public KoraSession {
 protected:
  Stereo Capture() { return ReadCapture(dir / "out.wav"); }
};

}  // namespace

// Enter at 10 ms: the voices start then, and the track's first frame sounds a whole ring
// later, scaled by the card's gain for LV and RV, left hard left and right hard right.
TEST_F(PlaybackRun, DefaultSettingsPlayTheTrackScaledByTheCardsGain) {
  Stereo track = Signal(2 * 44100, 0);
  WriteFileBytes(dir / "song.wav", WavOf(track));
  ProgramRun run = RunCaptured({"song.wav"}, "key Enter\nwait 5000\nkey Esc\nwait 1500\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Stereo capture = Capture();
  const uint64_t enter = 10;
  EXPECT_EQ(FirstSound(capture, 0), FrameAt(enter) + HalfRing);
  uint64_t end = FrameAt(enter) + HalfRing + track.Frames() + 1000;
  std::string first;
  EXPECT_EQ(Differences(capture, 0, Mix(track, DefaultVoices(), enter, 0, end), first), 0) << first;
}

// A playlist plays on: the first track to its end, then the second, then the first again.
TEST_F(PlaybackRun, PlaysThroughThePlaylistAndWrapsToTheFirstTrack) {
  Stereo a = Signal(44100, 1), b = Signal(30000, 2);
  WriteFileBytes(dir / "a.wav", WavOf(a));
  WriteFileBytes(dir / "b.wav", WavOf(b));
  WriteText(dir / "two.lst", "a.wav  First\r\nb.wav  Second\r\n");
  ProgramRun run = RunCaptured({"@two.lst"}, "key Enter\nwait 4500\nshot second.png\nwait 6000\nkey Esc\nwait 1500\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot second = LoadShot(dir / "second.png");
  EXPECT_TRUE(ShotShowsText(second, 560, 124, Colour::White, true, "2/2"));
  EXPECT_TRUE(ShotShowsText(second, 6, 20, Colour::Yellow, true, "Second", Colour::DarkBlue));

  Stereo capture = Capture();
  std::string first;
  Voices voices = DefaultVoices();
  // Each track's audio begins with its own first frame: the whole track follows exactly.
  uint64_t at = FirstSound(capture, 0);
  EXPECT_EQ(at, FrameAt(10) + HalfRing);
  for (const Stereo* track : {&a, &b, &a}) {
    ASSERT_LT(at, capture.Frames());
    Stereo expected = Mix(*track, voices, 0, HalfRing, HalfRing + track->Frames());
    EXPECT_EQ(Differences(capture, at, expected, first), 0) << first;
    at = FirstSound(capture, at + track->Frames() + 1);
  }
}

// The voice presets, clicked on the Voices page during one playback, shape the next one:
// every voice at its volume, pan and delay, as the card mixes them; F2 stores them.
TEST_F(PlaybackRun, VoicePresetsChangeTheRecordingAsTheirVoicesSay) {
  struct Case {
    const char* name;
    int button;
    std::vector<std::pair<int, Voice>> voices;  // besides the cleared ones
    const char* storedLine;
  };
  const std::vector<Case> cases = {
      {"MONO", 1, {{0, {100, 7, 0}}, {7, {100, 7, 0}}}, "V7=100,7,0"},
      {"SUPERS", 2, {{0, {100, 0, 0}}, {7, {100, 15, 0}}, {1, {100, 0, 30}}, {8, {100, 15, 20}}, {2, {40, 15, 35}}, {9, {40, 0, 25}}},
       "V2=40,15,35"},
      {"ECHO1", 3, {{0, {100, 0, 0}}, {7, {100, 15, 0}}, {1, {40, 0, 200}}, {8, {30, 15, 210}}, {2, {30, 15, 390}}, {9, {30, 0, 400}}},
       "V9=30,0,400"},
      {"ECHO2", 4, {{0, {100, 0, 0}}, {7, {100, 15, 0}}, {1, {60, 2, 140}}, {8, {60, 13, 150}}, {2, {50, 0, 190}}, {9, {50, 15, 200}},
                    {3, {40, 4, 240}}, {10, {40, 11, 250}}, {4, {30, 15, 290}}, {11, {30, 0, 300}}, {5, {20, 0, 340}},
                    {12, {20, 15, 350}}, {6, {10, 0, 390}}, {13, {10, 15, 400}}},
       "VD=10,15,400"},
  };
  Stereo track = Signal(2 * 44100, 3);
  WriteFileBytes(dir / "song.wav", WavOf(track));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Enter at 10; F6 at 20; the preset at 1020; Esc at 1030; Home at 3030; Enter at 3040.
    std::string script = "key Enter\nkey F6\nwait 1000\nclick " + std::to_string(120 + 4 + 60 * c.button + 20) +
                         " 422\nkey Esc\nwait 2000\nkey Home\nkey Enter\nwait 6000\nkey Esc\nwait 1500\nkey F2\nkey Esc\n";
    ProgramRun run = RunCaptured({"song.wav"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    Voices voices = c.button == 1 ? DefaultVoices() : Voices(14);
    for (int v = 0; v < 14; ++v) {
      if (c.button != 1) voices[v] = {0, static_cast<uint16_t>(v < 7 ? 0 : 15), 0};
    }
    for (const auto& [v, voice] : c.voices) voices[v] = voice;
    const uint64_t enter = 3040;
    uint64_t start = FrameAt(enter), end = start + HalfRing + 98304;
    std::string first;
    EXPECT_EQ(Differences(Capture(), start, Mix(track, voices, enter, start, end), first), 0) << first;
    EXPECT_NE(ReadText(dir / "kora.gf1").find(std::string(c.storedLine) + "\r\n"), std::string::npos);
  }
}

TEST_F(PlaybackRun, TheSameScriptGivesTheSameRecordingBitForBit) {
  WriteFileBytes(dir / "song.wav", WavOf(Signal(3 * 44100, 4)));
  const std::string script =
      "key Enter\nwait 700\nkey F6\nclick 344 422\nwait 900\nclick 90 62\nkey Right\nwait 1200\nkey F9\n"
      "click 30 220\nwait 2000\nkey Esc\nwait 1500\nkey Esc\n";
  ASSERT_EQ(RunCaptured({"song.wav"}, script).status, 0);
  std::vector<uint8_t> once = ReadFileBytes(dir / "out.wav");
  ASSERT_EQ(RunCaptured({"song.wav"}, script).status, 0);
  EXPECT_GT(once.size(), 44u + 4 * 44100);
  EXPECT_TRUE(once == ReadFileBytes(dir / "out.wav"));
}

// Without a card the driver's text shows and nothing plays; /pg leaves the user in the
// main view.
TEST_F(PlaybackRun, WithoutACardTheDriversTextShowsAndNothingPlays) {
  WriteFileBytes(dir / "song.wav", WavOf(Signal(44100, 5)));
  ProgramRun run = RunCaptured({"--gf1=none", "song.wav", "/pg"}, "shot box.png\nkey Space\nshot main.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = "Could not find GF1 Base Address !!!";
  EXPECT_TRUE(ShotShowsMessageText(LoadShot(dir / "box.png"), text));
  Shot main = LoadShot(dir / "main.png");
  EXPECT_TRUE(ShotShowsText(main, 6, 6, Colour::White, true, "KORA ver. 1.0"));
  Stereo capture = Capture();
  EXPECT_EQ(FirstSound(capture, 0), capture.Frames());
}

namespace {

// Fills come when voice 0 leaves a half; fill k (1, 2, ...) is heard from a whole ring
// and k - 1 halves after the voices started (Enter at 10 ms: the card's frame 441).
constexpr uint64_t VoicesStart = 441;
constexpr uint64_t HalfFrames = HalfRing / 2;
uint64_t HeardFrom(int fill) { return VoicesStart + static_cast<uint64_t>(fill + 1) * HalfFrames; }

// The track as the card's default voices play it when its frame 0 is heard at `at`.
Stereo HeardAt(const Stereo& track, uint64_t at, size_t frames) {
  Stereo shifted;
  shifted.left.assign(at - VoicesStart - HalfRing, 0);
  shifted.right.assign(at - VoicesStart - HalfRing, 0);
  shifted.left.insert(shifted.left.end(), track.left.begin(), track.left.end());
  shifted.right.insert(shifted.right.end(), track.right.begin(), track.right.end());
  return Mix(shifted, DefaultVoices(), 10, at, at + frames);
}

Stereo Part(const Stereo& s, size_t first, size_t count) {
  auto from = static_cast<std::ptrdiff_t>(first), to = static_cast<std::ptrdiff_t>(first + count);
  Stereo part;
  part.left.assign(s.left.begin() + from, s.left.begin() + to);
  part.right.assign(s.right.begin() + from, s.right.begin() + to);
  return part;
}

}  // namespace

// End at 2000 ms moves the read position to the end of the file: the third fill (at
// 2240 ms) reads nothing, so what the first two put in the card plays out, and then the
// next track of the playlist plays from its start.
TEST_F(PlaybackRun, EndEndsTheTrackAndTheNextOnePlays) {
  Stereo a = Signal(10 * 44100, 7), b = Signal(3 * 44100, 8);
  WriteFileBytes(dir / "a.wav", WavOf(a));
  WriteFileBytes(dir / "b.wav", WavOf(b));
  WriteText(dir / "two.lst", "a.wav  First\r\nb.wav  Second\r\n");
  ProgramRun run = RunCaptured({"@two.lst"}, "key Enter\nwait 1990\nkey End\nwait 4000\nshot second.png\nwait 4000\n"
                                             "key Esc\nwait 1500\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot second = LoadShot(dir / "second.png");
  EXPECT_TRUE(ShotShowsText(second, 560, 124, Colour::White, true, "2/2"));
  EXPECT_TRUE(ShotShowsText(second, 6, 20, Colour::Yellow, true, "Second", Colour::DarkBlue));

  Stereo capture = Capture();
  std::string first;
  EXPECT_EQ(Differences(capture, HeardFrom(1), HeardAt(a, HeardFrom(1), 2 * HalfFrames), first), 0) << first;
  uint64_t nextSound = FirstSound(capture, HeardFrom(3));
  EXPECT_GE(nextSound, HeardFrom(3) + HalfRing) << "b's voices start after a's have stopped";
  ASSERT_LT(nextSound, capture.Frames());
  EXPECT_EQ(Differences(capture, nextSound, HeardAt(b, HeardFrom(1), b.Frames()), first), 0)
      << "b is heard whole, from its first frame: " << first;
}

// A click on the position bar moves the marker and the time at once, and the next fill
// reads from there: at 20 s of track, x = 270 is block 1000 of 2000, 10.00 s.
TEST_F(PlaybackRun, PositionBarClickMovesWhereTheNextFillReads) {
  Stereo track = Signal(20 * 44100, 9);
  WriteFileBytes(dir / "song.wav", WavOf(track));
  ProgramRun run = RunCaptured({"song.wav"}, "key Enter\nwait 1990\nclick 270 465\nshot bar.png\nwait 1790\nkey Esc\n"
                                             "wait 1500\nshot main.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot bar = LoadShot(dir / "bar.png");
  EXPECT_EQ(bar.At(271, 466), Colour::White) << "marker at 1000 x 500 / 2000 + 21";
  EXPECT_EQ(CountColour(bar, 21, 462, 520, 470, Colour::White), 9) << "one marker, nine pixels high";
  std::string time;
  for (int x : {30, 44, 58, 76, 90}) time += ReadSegmentDigit(bar, x, 122);
  EXPECT_EQ(time, "00010");
  // The third fill (2240 ms) starts at the frame of block 1000 and is heard from a ring and
  // two halves after the voices started; Esc at 3800 comes after the fifth fill (3726 ms),
  // when that half has played whole, and ends the loop at once.
  std::string first;
  Stereo capture = Capture();
  EXPECT_EQ(Differences(capture, HeardFrom(3), HeardAt(Part(track, 1000 * 441, HalfFrames), HeardFrom(3), HalfFrames),
                        first),
            0)
      << first;
  // The view gets the position after the fifth fill: block 1000 and three fills of 74.3.
  EXPECT_TRUE(ShotShowsText(LoadShot(dir / "main.png"), 100, 450, Colour::White, true, "00:12.22"));
}

// PgUp while playing: the fill after it reads the next track from its first frame, so the
// new track is heard from that fill's half on, right after the old track's last half.
TEST_F(PlaybackRun, TrackSwitchGoesOnWithTheNewTrackFromItsStart) {
  Stereo a = Signal(10 * 44100, 10), b = Signal(5 * 44100, 11);
  WriteFileBytes(dir / "a.wav", WavOf(a));
  WriteFileBytes(dir / "b.wav", WavOf(b));
  WriteText(dir / "two.lst", "a.wav  First\r\nb.wav  Second\r\n");
  ProgramRun run =
      RunCaptured({"@two.lst"}, "key Enter\nwait 1990\nkey PgUp\nwait 3000\nkey Esc\nwait 1500\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Stereo capture = Capture();
  std::string first;
  // Fills 1 and 2 (754 and 1497 ms) read a; PgUp at 2000 ms; fill 3 (2240 ms) reads b.
  EXPECT_EQ(Differences(capture, HeardFrom(1), HeardAt(a, HeardFrom(1), 2 * HalfFrames), first), 0) << first;
  EXPECT_EQ(Differences(capture, HeardFrom(3), HeardAt(b, HeardFrom(3), 2 * HalfFrames), first), 0) << first;
}

// The list editor's Enter plays the highlighted track once from its start, with the panel;
// when its data has run out the editor is back, and nothing else plays.
TEST_F(PlaybackRun, ListEditorPlaysTheHighlightedTrackOnce) {
  Stereo a = Signal(44100, 12), b = Signal(44100, 13);
  WriteFileBytes(dir / "a.wav", WavOf(a));
  WriteFileBytes(dir / "b.wav", WavOf(b));
  WriteText(dir / "two.lst", "a.wav  First\r\nb.wav  Second\r\n");
  // Alt-P at 10 ms, Down at 20, Enter at 30.
  ProgramRun run = RunCaptured({"@two.lst"}, "key Alt-P\nkey Down\nkey Enter\nwait 2000\nshot panel.png\nwait 3000\n"
                                             "shot editor.png\nkey Esc\nwait 500\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot panel = LoadShot(dir / "panel.png");
  EXPECT_TRUE(ShotShowsText(panel, 480, 6, Colour::White, true, "Press ESC to abort."));
  EXPECT_TRUE(ShotShowsText(panel, 6, 20, Colour::Yellow, true, "Second", Colour::DarkBlue));
  EXPECT_TRUE(ShotShowsText(LoadShot(dir / "editor.png"), 4, 18, Colour::White, true, "F1 - help"));

  Stereo capture = Capture();
  const uint64_t enter = 30;
  EXPECT_EQ(FirstSound(capture, 0), FrameAt(enter) + HalfRing);
  std::string first;
  uint64_t end = FrameAt(enter) + HalfRing + b.Frames();
  EXPECT_EQ(Differences(capture, 0, Mix(b, DefaultVoices(), enter, 0, end), first), 0) << first;
  EXPECT_EQ(FirstSound(capture, end), capture.Frames()) << "nothing plays after it";
}

namespace {

// A track of single-frame impulses at every whole second, the same on both channels.
Stereo Impulses(int seconds) {
  Stereo s;
  s.left.assign(static_cast<size_t>(seconds) * 44100, 0);
  s.right = s.left;
  for (int k = 0; k < seconds; ++k) s.left[k * 44100u] = s.right[k * 44100u] = 20000;
  return s;
}

// Frames of the left channel where voice 0 (the loudest voice there, at its full volume)
// sounds an impulse: every delayed voice of the presets plays at 60 % or less.
std::vector<uint64_t> LoudImpulses(const Stereo& capture) {
  int32_t loudest = 0;
  for (int16_t v : capture.left) loudest = std::max<int32_t>(loudest, v);
  std::vector<uint64_t> at;
  for (uint64_t f = 0; f < capture.Frames(); ++f) {
    if (capture.left[f] > loudest * 8 / 10) at.push_back(f);
  }
  return at;
}

}  // namespace

// Raising voice delays while the track plays, at any moment of a half cycle, never makes
// voice 0 skip or repeat: the refill waits for the voices it delays instead of writing
// over the half voice 0 plays. Voice 0 enters half 1 at 2240 ms; each change comes at one
// of twelve moments over the next 743 ms, as a preset click or a drag of V1's DEL bar.
TEST_F(PlaybackRun, RaisedDelaysNeverMakeVoiceZeroSkipAtAnyMomentOfAHalf) {
  WriteFileBytes(dir / "song.wav", WavOf(Impulses(12)));
  const std::vector<std::pair<const char*, std::string>> changes = {
      {"ECHO1", "click 324 422\n"},
      {"ECHO2", "click 384 422\n"},
      {"DEL drag", "press 478 237\nmove 490 237\nmove 500 237\nmove 510 237\nmove 520 237\nmove 527 237\nrelease\n"},
  };
  const uint64_t firstImpulse = FrameAt(10) + HalfRing;
  for (const auto& [name, change] : changes) {
    for (int k = 0; k < 12; ++k) {
      const int moment = 2240 + 62 * k;
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(moment) + " ms");
      std::string script = "key Enter\nkey F6\nwait " + std::to_string(moment - 20) + "\n" + change +
                           "wait 4000\nkey Esc\nwait 1500\nkey Esc\n";
      ProgramRun run = RunCaptured({"song.wav"}, script);
      ASSERT_EQ(run.status, 0) << run.err;
      std::vector<uint64_t> impulses = LoudImpulses(Capture());
      ASSERT_GE(impulses.size(), 5u);
      EXPECT_EQ(impulses[0], firstImpulse);
      std::string gaps;
      bool even = true;
      for (size_t i = 1; i < impulses.size(); ++i) {
        gaps += " " + std::to_string(impulses[i] - impulses[i - 1]);
        even = even && impulses[i] - impulses[i - 1] == 44100;
      }
      EXPECT_TRUE(even) << "gaps between voice 0's impulses:" << gaps;
    }
  }
}

// A stop, by Esc, the stop button or a click at (0, 0), fades the voices out at once: the
// recording is silent one screen frame (16 ms) after it, without the step a hard cut
// makes, and the main view is back right after.
TEST_F(PlaybackRun, AStopFadesTheVoicesOutWithinAScreenFrame) {
  Stereo sine;
  for (int i = 0; i < 10 * 44100; ++i) {
    auto v = static_cast<int16_t>(std::lround(24000 * std::sin(2 * 3.14159265358979 * 300 * i / 44100)));
    sine.left.push_back(v);
    sine.right.push_back(static_cast<int16_t>(-v));
  }
  WriteFileBytes(dir / "sine.wav", WavOf(sine));
  const uint64_t stopMs = 2500;
  for (const char* stop : {"key Esc", "click 248 164", "click 0 0"}) {
    SCOPED_TRACE(stop);
    std::string script = "key Enter\nwait " + std::to_string(stopMs - 10) + "\n" + stop + "\nwait 20\nshot main.png\nkey Esc\n";
    ProgramRun run = RunCaptured({"sine.wav"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ShotShowsText(LoadShot(dir / "main.png"), 6, 6, Colour::White, true, "KORA ver. 1.0"));
    Stereo capture = Capture();
    const uint64_t stopAt = FrameAt(stopMs), silentFrom = FrameAt(stopMs + 16);
    ASSERT_GT(capture.Frames(), silentFrom);
    auto largestStep = [&](uint64_t from, uint64_t to) {
      int step = 0;
      for (uint64_t f = from + 1; f < to; ++f) {
        step = std::max({step, std::abs(capture.left[f] - capture.left[f - 1]), std::abs(capture.right[f] - capture.right[f - 1])});
      }
      return step;
    };
    int sineStep = largestStep(stopAt - 4410, stopAt);
    ASSERT_GT(sineStep, 500) << "the sine plays up to the stop";
    EXPECT_LE(largestStep(stopAt, capture.Frames()), 2 * sineStep);
    uint64_t lastSound = 0;
    for (uint64_t f = stopAt; f < capture.Frames(); ++f) {
      if (capture.left[f] != 0 || capture.right[f] != 0) lastSound = f;
    }
    EXPECT_LT(lastSound, silentFrom) << "sound until frame " << lastSound << ", the stop at " << stopAt;
  }
}
