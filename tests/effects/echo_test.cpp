// The echo taps, bit for bit: which taps are active, where they read in the ring, the
// clamp, and what happens when settings change in the middle of a block.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/engine_fixture.h"

namespace {

constexpr int B = EngineBlockFrames;

// A ramp in each channel: every frame of a few blocks holds its own value.
int16_t LeftAt(int64_t t) { return t < 0 ? 0 : static_cast<int16_t>(t % 20000); }
int16_t RightAt(int64_t t) { return t < 0 ? 0 : static_cast<int16_t>(-(t % 15000)); }

int16_t Clamp(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

struct Tap {
  int tap;  // 1..6
  uint16_t del, vol;
};

// The output of every frame when each active tap reads the track d = del x 44 frames back.
void ExpectEchoes(EngineFixture& f, int blocks, const std::vector<std::pair<int, int>>& leftTaps,
                  const std::vector<std::pair<int, int>>& rightTaps, const char* what) {
  for (int k = 0; k < blocks; ++k) {
    std::vector<Frame> out = f.NextBlock();
    for (int j = 0; j < B; ++j) {
      const int64_t t = static_cast<int64_t>(k) * B + j;
      int32_t l = LeftAt(t), r = RightAt(t);
      for (auto [d, vol] : leftTaps) l += LeftAt(t - d) * vol / 100;
      for (auto [d, vol] : rightTaps) r += RightAt(t - d) * vol / 100;
      ASSERT_EQ(out[j], (Frame {Clamp(l), Clamp(r)})) << what << ": block " << k << " frame " << j;
    }
  }
}

}  // namespace

TEST(Echo, TapsReadTheProcessedPast) {
  struct Case {
    const char* what;
    int buffers;
    std::vector<Tap> taps;
    std::vector<std::pair<int, int>> left, right;  // (frames back, vol) of the active taps
  } cases[] = {
      {"del 0 is off even at vol 100", 20, {{1, 0, 100}, {4, 0, 100}}, {}, {}},
      {"vol 0 is on and adds nothing", 20, {{1, 10, 0}}, {{440, 0}}, {}},
      {"three taps a channel", 20,
       {{1, 10, 100}, {2, 5, 50}, {3, 1, 33}, {4, 3, 70}, {5, 186, 99}, {6, 100, 1}},
       {{440, 100}, {220, 50}, {44, 33}},
       {{132, 70}, {8184, 99}, {4400, 1}}},
      {"whole blocks back: 2048 ms is 11 blocks", 20, {{1, 2048, 100}, {6, 2048, 40}}, {{11 * B, 100}}, {{11 * B, 40}}},
      {"longer than a two-buffer ring: taken around it", 2, {{2, 3534, 100}}, {{3534 * 44 % (2 * B), 100}}, {}},
  };
  for (const Case& c : cases) {
    EngineFixture f(c.buffers);
    f.settings.EC = 1;
    for (int tap = 1; tap <= 6; ++tap) f.settings.E[tap] = EchoTap {0, 0};
    for (const Tap& t : c.taps) f.settings.E[t.tap] = EchoTap {t.del, t.vol};
    f.UseFrames(MakeFrames(14 * B, LeftAt, RightAt));
    f.engine.Reset();
    ExpectEchoes(f, 14, c.left, c.right, c.what);
  }
}

TEST(Echo, FullScaleClampsAndTheClampOnlyWithEchoOn) {
  struct Case {
    int16_t x;
    uint8_t ec;
    uint16_t del;
    int16_t expected;  // at frame 1000, after the tap has reached the signal
  } cases[] = {
      {32767, 1, 1, 32767}, {-32767, 1, 1, -32767}, {-32768, 1, 1, -32767},
      {-32768, 1, 0, -32767},  // no active tap: still clamped
      {-32768, 0, 1, -32768},  // echo off: no clamp
      {20000, 1, 1, 32767},    {-20000, 1, 1, -32767},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.EC = c.ec;
    f.settings.E[1] = EchoTap {c.del, 100};
    f.settings.E[2] = EchoTap {0, 0};
    f.UseFrames(std::vector<Frame>(B, Frame {c.x, 0}));
    EXPECT_EQ(f.NextBlock()[1000].left, c.expected) << c.x << " EC " << int(c.ec) << " del " << c.del;
  }
}

TEST(Echo, ChangesInTheMiddleOfABlock) {
  const std::vector<Frame> ramp = MakeFrames(3 * B, LeftAt, RightAt);
  int16_t out[B];
  auto run = [&](EngineFixture& f, int first, int count) {
    f.engine.FinishSamples(Channel::Left, first, count, out + first, 1);
  };
  {
    // A tap switched on (del 0 -> 10) while a block is output has no place yet: silent
    // until the next block places it.
    EngineFixture f;
    f.settings.EC = 1;
    f.settings.E[1] = EchoTap {0, 100};
    f.settings.E[2] = EchoTap {0, 0};
    f.UseFrames(ramp);
    f.engine.Reset();
    f.NextBlock();
    f.engine.LoadBlock(LoadMode::Read);
    run(f, 0, 100);
    f.settings.E[1].del = 10;
    run(f, 100, B - 100);
    for (int j = 0; j < B; ++j) ASSERT_EQ(out[j], LeftAt(B + j)) << j;
    std::vector<Frame> next = f.NextBlock();
    EXPECT_EQ(next[0].left, Clamp(LeftAt(2 * B) + LeftAt(2 * B - 440)));
  }
  {
    // EC switched on after 100 samples: the taps were placed but have not stepped, so
    // they start at the sample del before the block's frame 0.
    EngineFixture f;
    f.settings.E[1] = EchoTap {10, 100};
    f.settings.E[2] = EchoTap {0, 0};
    f.UseFrames(ramp);
    f.engine.Reset();
    f.NextBlock();
    f.engine.LoadBlock(LoadMode::Read);
    run(f, 0, 100);
    f.settings.EC = 1;
    run(f, 100, B - 100);
    for (int j = 0; j < 100; ++j) ASSERT_EQ(out[j], LeftAt(B + j)) << j;
    for (int j = 100; j < B; ++j) ASSERT_EQ(out[j], Clamp(LeftAt(B + j) + LeftAt(B - 440 + j - 100))) << j;
  }
}

TEST(Echo, FirstBlocksAfterAResetEchoSilence) {
  EngineFixture f(4);
  f.settings.EC = 1;
  f.settings.E[1] = EchoTap {500, 100};  // 22000 frames: nearly three blocks back
  f.settings.E[2] = EchoTap {0, 0};
  f.UseFrames(MakeFrames(4 * B, [](int) { return 1000; }, [](int) { return 0; }));
  f.NextBlock();
  f.NextBlock();  // the ring now holds earlier audio
  f.file.Seek(0);
  f.engine.Reset();
  std::vector<Frame> first = f.NextBlock();
  EXPECT_EQ(first[B - 1].left, 1000) << "the past is silent after a reset";
}
