// The engine's loading and block stage, bit for bit: the four sample formats, digital
// volume, karaoke and phase, each from a few hand-computed samples.
#include <gtest/gtest.h>

#include "effects/engine_fixture.h"

namespace {

// One sample format's raw bytes and the stereo frames they must turn into.
struct FormatCase {
  const char* name;
  WavKind kind;
  std::vector<uint8_t> bytes;
  std::vector<Frame> frames;  // what the first frames become; the rest is silence
};

}  // namespace

// 16-bit samples are little-endian and mono is copied to both channels; 8-bit samples are
// unsigned, becoming (b - 128) x 256: 0x00 -> -32768, 0x80 -> 0, 0xFF -> 32512, 0x7F -> -256.
TEST(Formats, EachFormatBecomesSixteenBitStereo) {
  const FormatCase cases[] = {
      {"stereo 16", WavKind::Stereo16, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, {{1, -1}, {-32768, 32767}}},
      {"mono 16", WavKind::Mono16, {0x34, 0x12, 0x00, 0x80}, {{0x1234, 0x1234}, {-32768, -32768}}},
      {"stereo 8", WavKind::Stereo8, {0x00, 0xFF, 0x80, 0x81}, {{-32768, 32512}, {0, 256}}},
      {"mono 8", WavKind::Mono8, {0x00, 0x80, 0xFF, 0x7F}, {{-32768, -32768}, {0, 0}, {32512, 32512}, {-256, -256}}},
  };
  for (const FormatCase& c : cases) {
    EngineFixture f;
    f.UseTrack(c.bytes, c.kind);
    uint32_t bytes = 0;
    std::vector<Frame> out = f.NextBlock(&bytes);
    // Every track here is shorter than a block, so the byte count reported is the whole file.
    EXPECT_EQ(bytes, c.bytes.size()) << c.name;
    for (size_t j = 0; j < c.frames.size(); ++j) EXPECT_EQ(out[j], c.frames[j]) << c.name << " frame " << j;
    for (size_t j = c.frames.size(); j < out.size(); ++j) ASSERT_EQ(out[j], Frame {}) << c.name << " frame " << j;
  }
}

// A block is EngineBlockFrames frames (8192), so its size in bytes depends on the format: 32768
// for 16-bit stereo, 16384 for 16-bit mono or 8-bit stereo, 8192 for 8-bit mono; Mono16's 100
// bytes give 50 frames.
TEST(Formats, WholeBlocksAndShortReads) {
  struct Case {
    WavKind kind;
    size_t fileBytes;
    uint32_t firstBlockBytes;
    int framesWithData;
  } cases[] = {
      {WavKind::Stereo16, 40000, 32768, 8192},
      {WavKind::Mono16, 100, 100, 50},
      {WavKind::Stereo8, 16384, 16384, 8192},
      {WavKind::Mono8, 8193, 8192, 8192},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    // 0x11 gives 0x1111 in 16 bits and 0x11 - 128 = -111 (x256) in 8 bits, never zero.
    f.UseTrack(std::vector<uint8_t>(c.fileBytes, 0x11), c.kind);  // no sample of it is silent
    uint32_t bytes = 0;
    std::vector<Frame> out = f.NextBlock(&bytes);
    EXPECT_EQ(bytes, c.firstBlockBytes) << static_cast<int>(c.kind);
    EXPECT_NE(out[c.framesWithData - 1], Frame {}) << static_cast<int>(c.kind);
    // A full block has no frame after its data to check for silence.
    if (c.framesWithData < EngineBlockFrames) {
      EXPECT_EQ(out[c.framesWithData], Frame {}) << static_cast<int>(c.kind);
    }
  }
}

// With a ring of three buffers, loads fill buffers 1, 2, 3 and then wrap to 1: a silence load
// reports a full block without reading, a read of 100 frames reports 400 bytes, and a read at the
// end of the file reports 0.
TEST(Formats, SilenceModeAndTheRingAdvancing) {
  EngineFixture f(3);
  f.UseFrames(MakeFrames(100, [](int) { return 5; }, [](int) { return 6; }));
  EXPECT_EQ(f.engine.NextBuffer(), 1);
  EXPECT_EQ(f.engine.LoadBlock(LoadMode::Silence), EngineBlockBytes);
  EXPECT_EQ(f.engine.CurrentBuffer(), 1);
  EXPECT_EQ(f.engine.Buffer(1).Samples(Channel::Left)[0], 0);
  EXPECT_EQ(f.engine.LoadBlock(LoadMode::Read), 400u);
  EXPECT_EQ(f.engine.Buffer(2).Samples(Channel::Right)[99], 6);
  EXPECT_EQ(f.engine.LoadBlock(LoadMode::Read), 0u);
  EXPECT_EQ(f.engine.NextBuffer(), 1) << "buffer 3 was the last";
  // A reset zeroes the ring, prefixes included, but nextBuffer runs on.
  f.engine.Buffer(2).left[0] = 9;
  f.engine.Reset();
  EXPECT_EQ(f.engine.Buffer(2).left[0], 0);
  EXPECT_EQ(f.engine.Buffer(2).Samples(Channel::Right)[99], 0);
  EXPECT_EQ(f.engine.NextBuffer(), 1);
}

TEST(BlockStage, DigitalVolume) {
  struct Case {
    int16_t sample;
    uint16_t percent;
    int16_t expected;
  } cases[] = {
      {32767, 50, 16383}, {-32767, 50, -16383}, {-3, 50, -1},  {3, 50, 1},        {-32768, 99, -32440},
      {1234, 0, 0},       {-32768, 100, -32768}, {100, 1, 1},  {-199, 1, -1},
  };
  for (const Case& c : cases) {
    for (Channel channel : {Channel::Left, Channel::Right}) {
      EngineFixture f;
      bool left = channel == Channel::Left;
      (left ? f.settings.DL : f.settings.DR) = c.percent;
      f.UseFrames({{c.sample, c.sample}});
      Frame out = f.NextBlock()[0];
      EXPECT_EQ(left ? out.left : out.right, c.expected) << c.sample << " at " << c.percent << "%";
      EXPECT_EQ(left ? out.right : out.left, c.sample) << "the other channel keeps its volume";
    }
  }
}

// Each channel becomes itself minus the other, clamped to -32767..32767: {32767, -32768} gives
// 65535 -> 32767 and -65535 -> -32767; {1000, -200} gives {1200, -1200}.
TEST(BlockStage, KaraokeClampsAndMirrors) {
  struct Case {
    Frame in, out;
  } cases[] = {
      {{32767, -32768}, {32767, -32767}},
      {{-32768, 32767}, {-32767, 32767}},
      {{100, 100}, {0, 0}},
      {{1000, -200}, {1200, -1200}},
      {{-32768, -32768}, {0, 0}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.KA = 1;
    f.UseFrames({c.in});
    EXPECT_EQ(f.NextBlock()[0], c.out) << c.in.left << "," << c.in.right;
  }
}

// Only the chosen channel is negated, and -32768 stays -32768 rather than being clamped.
TEST(BlockStage, PhaseInvert) {
  struct Case {
    int16_t in, out;
  } cases[] = {{-32768, -32768}, {32767, -32767}, {5, -5}, {0, 0}, {-1, 1}};
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.LP = 1;
    f.UseFrames({{c.in, c.in}});
    EXPECT_EQ(f.NextBlock()[0], (Frame {c.out, c.in})) << c.in;
    EngineFixture g;
    g.settings.RP = 1;
    g.UseFrames({{c.in, c.in}});
    EXPECT_EQ(g.NextBlock()[0], (Frame {c.in, c.out})) << c.in;
  }
}

// After volume {10000, -20000}; karaoke gives {10000 + 20000, -20000 - 10000} = {30000, -30000};
// phase then negates the left to -30000.
TEST(BlockStage, StepsRunInOrder) {
  // Volume first (20000 -> 10000), then karaoke on the scaled values, then phase.
  EngineFixture f;
  f.settings.DL = 50;
  f.settings.KA = 1;
  f.settings.LP = 1;
  f.UseFrames({{20000, -20000}});
  EXPECT_EQ(f.NextBlock()[0], (Frame {-30000, -30000}));
}

// Three loads fill buffers 1, 2 and 3; only the last passes the hook, which switches the equaliser
// on and designs band 1 before this block's samples are equalised.
TEST(BlockStage, PollHookRunsOnlyWhenAskedAndItsChangesApplyToThisBlock) {
  EngineFixture f;
  f.UseFrames(MakeFrames(3 * EngineBlockFrames, [](int) { return 1000; }, [](int) { return 1000; }));
  int polls = 0;
  f.engine.LoadBlock(LoadMode::Read, {});  // nothing to call: nothing happens
  const std::function<void()> poll = [&] {
    ++polls;
    f.settings.EQ = 1;  // switched on in the poll: this block's step 8 runs
    f.settings.Q[1] = EqBand {20, 10, K0Offset, 3};  // a 20 Hz low-pass: a slow start
    f.engine.DesignBand(1);
  };
  f.engine.LoadBlock(LoadMode::Read);
  EXPECT_EQ(polls, 0);
  EXPECT_EQ(f.engine.Buffer(2).Samples(Channel::Left)[100], 1000);
  f.engine.LoadBlock(LoadMode::Read, poll);
  EXPECT_EQ(polls, 1);
  EXPECT_NE(f.engine.Buffer(3).Samples(Channel::Left)[100], 1000) << "equalised in the block that polled";
  EXPECT_EQ(f.engine.Buffer(3).Samples(Channel::Right)[100], 1000) << "band 4 is off";
}
