// The flanger, bit for bit: its table, its delay window for the presets, the mix, the
// single-buffer ring, and the step and tick carried across calls of any size.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/engine_fixture.h"
#include "effects/flanger.h"

namespace {

constexpr int B = EngineBlockFrames;

int16_t RampAt(int64_t t) { return t < 0 ? 0 : static_cast<int16_t>(t % 30000); }

}  // namespace

TEST(FlangerTable, OnePeriodOfTheSwing) {
  struct Case {
    uint16_t f2, f3;
    uint16_t count;
    int16_t peak;
  } cases[] = {
      {10, 10, 11025, 40}, {20, 5, 22050, 80}, {8, 100, 1102, 32}, {0, 10, 11025, 0}, {200, 7, 15750, 800},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> table(FlangerTableEntries, 7);
    EXPECT_EQ(FillFlangerTable(table.data(), c.f2, c.f3), c.count) << c.f3;
    auto used = table.begin() + c.count;
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(*std::max_element(table.begin(), used), c.peak) << c.f2;
    EXPECT_EQ(*std::min_element(table.begin(), used), -c.peak) << c.f2;
    EXPECT_TRUE(std::all_of(used, table.end(), [](int16_t e) { return e == 7; })) << "entries beyond count stay";
  }
  // 4 * 10 * sin(2 pi / 11025 * 100) = 2.2795... rounds to 2.
  std::vector<int16_t> table(FlangerTableEntries);
  FillFlangerTable(table.data(), 10, 10);
  EXPECT_EQ(table[100], 2);
  EXPECT_EQ(table[2756], 40);
}

TEST(Flanger, WithoutDelayOrSwing) {
  struct Case {
    int16_t x;
    uint8_t mix;
    int16_t expected;
  } cases[] = {
      {3, 0, 3}, {-3, 0, -3}, {-32768, 0, -32768}, {3, 1, 2}, {-3, 1, -2}, {32767, 1, 32766}, {-32768, 1, -32768},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.FC = 1;
    f.settings.F1 = f.settings.F2 = 0;
    f.settings.F4 = c.mix;
    f.engine.BuildFlangerTable();
    f.UseFrames(std::vector<Frame>(B, Frame {c.x, c.x}));
    std::vector<Frame> out = f.NextBlock();
    EXPECT_EQ(out[77], (Frame {c.expected, c.expected})) << c.x << " mix " << int(c.mix);
  }
}

TEST(Flanger, PresetWindows) {
  struct Case {
    const char* name;
    uint16_t f1, f2, f3;
    int nearest, farthest;  // frames back
  } cases[] = {
      {"FLANG.", 10, 8, 10, 8, 72},
      {"CHORUS", 250, 20, 10, 920, 1080},
      {"constant delay with no swing", 100, 0, 10, 400, 400},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.FC = 1;
    f.settings.F1 = c.f1;
    f.settings.F2 = c.f2;
    f.settings.F3 = c.f3;
    f.settings.F4 = 0;
    f.engine.BuildFlangerTable();
    const int blocks = 6;  // over a whole 1 Hz period
    f.UseFrames(MakeFrames(blocks * B, RampAt, RampAt));
    int nearest = B, farthest = 0;
    for (int k = 0; k < blocks; ++k) {
      std::vector<Frame> out = f.NextBlock();
      for (int j = 0; j < B; ++j) {
        int64_t t = static_cast<int64_t>(k) * B + j;
        if (t < 2000) continue;  // before that the flanger reads the silence before the track
        int back = static_cast<int>((RampAt(t) - out[j].left + 30000) % 30000);
        nearest = std::min(nearest, back);
        farthest = std::max(farthest, back);
        ASSERT_EQ(out[j].left, out[j].right) << "both channels in phase";
      }
    }
    EXPECT_EQ(nearest, c.nearest) << c.name;
    EXPECT_EQ(farthest, c.farthest) << c.name;
  }
}

TEST(Flanger, OneDelayBufferReadsItsOwnBlock) {
  // With a single buffer the one before the current block is the same buffer: a delay of
  // 400 frames at frame 0 reads frame 7792 of the block being output.
  EngineFixture f(1);
  f.settings.FC = 1;
  f.settings.F1 = 100;
  f.settings.F2 = 0;
  f.settings.F4 = 0;
  f.engine.BuildFlangerTable();
  f.UseFrames(MakeFrames(2 * B, RampAt, RampAt));
  f.NextBlock();
  std::vector<Frame> out = f.NextBlock();
  EXPECT_EQ(out[0].left, RampAt(B + B - 400));
  EXPECT_EQ(out[399].left, RampAt(B + B - 1));
  EXPECT_EQ(out[400].left, RampAt(B));
}

TEST(Flanger, SwingWiderThanTheDelayStopsAtTheBlocksEnd) {
  // F2 > F1 (only a hand-edited configuration does that): the delay turns into a look
  // ahead, and where that points past the block's last frame, the last frame is used.
  EngineFixture f;
  f.settings.FC = 1;
  f.settings.F1 = 0;
  f.settings.F2 = 200;
  f.settings.F3 = 5;  // 22050 entries: frame j uses entry j div 4
  f.settings.F4 = 0;
  f.engine.BuildFlangerTable();
  f.UseFrames(MakeFrames(B, RampAt, RampAt));
  std::vector<Frame> out = f.NextBlock();
  struct Case {
    int frame, reads;
  } cases[] = {
      {100, 106},    // entry 25: 800 sin(2 pi 25 / 22050) = 5.7
      {6000, 6332},  // entry 1500: 331.8
      {8000, 8191},  // entry 2000: 431.6, past the end
      {8191, 8191},
  };
  for (const Case& c : cases) EXPECT_EQ(out[c.frame].left, RampAt(c.reads)) << c.frame;
}

TEST(Output, OneCallPerSampleEqualsOneCallPerRun) {
  // Every effect on: the per-sample calls playback makes and the runs the render makes
  // give the same samples and leave the same state, whatever the run lengths.
  auto configure = [](EngineFixture& f) {
    f.settings.FC = 1;
    f.settings.F1 = 250;
    f.settings.F2 = 20;
    f.settings.F3 = 37;
    f.settings.F4 = 1;
    f.settings.EC = 1;
    f.settings.E[3] = EchoTap {70, 30};
    f.settings.E[6] = EchoTap {300, 60};
    f.settings.KA = 1;
    f.settings.DR = 80;
    f.engine.BuildFlangerTable();
    f.UseFrames(MakeFrames(5 * B, [](int t) { return (t * 37) % 40000 - 20000; }, [](int t) { return (t * 11) % 30000 - 15000; }));
    f.engine.Reset();
  };
  EngineFixture single, runs;
  configure(single);
  configure(runs);
  const int lengths[] = {1, 3, 2048, 7, 4000, 2133};
  for (int k = 0; k < 5; ++k) {
    single.engine.LoadBlock(LoadMode::Read);
    runs.engine.LoadBlock(LoadMode::Read);
    for (Channel c : {Channel::Left, Channel::Right}) {
      std::vector<int16_t> a(B), b(2 * B);
      for (int j = 0; j < B; ++j) a[j] = single.engine.FinishSample(c, j);
      for (int j = 0, i = 0; j < B;) {
        int n = std::min(lengths[i++ % 6], B - j);
        runs.engine.FinishSamples(c, j, n, b.data() + 2 * j, 2);
        j += n;
      }
      for (int j = 0; j < B; ++j) ASSERT_EQ(a[j], b[2 * j]) << "block " << k << " frame " << j;
    }
  }
}
