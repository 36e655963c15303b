// The emulated card as the driver plays it: loops, pitch, volume, pan, mixing and timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "card/gf1_card.h"
#include "gf1/gf1.h"
#include "gf1/gf1_private.h"
#include "host/ports.h"

namespace {

constexpr uint16_t CardBase = 0x220;
constexpr uint8_t LoopingWide = 0x0D;  // as the player sets voices up and starts them

class CollectedFrames : public FrameSink {
 public:
  void TakeFrames(const int16_t* frames, int count) override { data.insert(data.end(), frames, frames + 2 * count); }
  int16_t Left(size_t frame) const { return data[2 * frame]; }
  int16_t Right(size_t frame) const { return data[2 * frame + 1]; }
  size_t Frames() const { return data.size() / 2; }
  std::vector<int16_t> data;
};

// A recognisable sample for every word of the left area: covers the whole 16-bit range.
int16_t TestSample(uint32_t word) { return static_cast<int16_t>(word * 7919u + 12345u); }

class CardPlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachPortDevice(&card);
    Gf1Startup();
    ASSERT_EQ(gf1Status, 0);
    card.AddSink(&out);
    start = card.FramesProduced();
  }
  void TearDown() override { AttachPortDevice(nullptr); }

  void WriteSamples(uint32_t byteAddress, const std::vector<int16_t>& samples) {
    Gf1BulkWriter writer;
    writer.Begin(byteAddress);
    for (int16_t s : samples) {
      writer.Put(static_cast<uint8_t>(s));
      writer.Put(static_cast<uint8_t>(s >> 8));
    }
  }
  void FillLeftArea(uint32_t words) {
    std::vector<int16_t> samples(words);
    for (uint32_t i = 0; i < words; ++i) samples[i] = TestSample(i);
    WriteSamples(0, samples);
  }
  void PlayLeftArea(uint8_t voice, uint32_t hz, uint16_t volume, uint8_t pan) {
    Gf1SetPan(voice, pan);
    Gf1SetVolume(voice, volume);
    Gf1SetFrequency(voice, hz);
    Gf1SetupVoice(voice, 0, 0, 0x1FFFF, LoopingWide);
    Gf1StartVoice(voice, LoopingWide);
  }
  void Render(uint64_t frames) { card.RenderTo(card.FramesProduced() + frames); }

  Gf1Card card {CardBase};
  CollectedFrames out;
  uint64_t start = 0;
};

}  // namespace

TEST_F(CardPlaying, LoopingVoiceReturnsToItsStartAfterTheWholeRing) {
  struct Row {
    uint8_t voice;
    uint32_t first, last, hz;
    uint64_t framesPerRing;
  };
  const Row rows[] = {
      {0, 0x00000, 0x1FFFF, 44100, 65536},
      {0, 0x00000, 0x1FFFF, 22050, 131072},
      {7, 0x20000, 0x3FFFF, 44100, 65536},
  };
  for (const Row& row : rows) {
    Gf1SetFrequency(row.voice, row.hz);
    Gf1SetupVoice(row.voice, row.first, row.first, row.last, LoopingWide);
    Gf1StartVoice(row.voice, LoopingWide);
    Render(row.framesPerRing - 1);
    EXPECT_EQ(Gf1GetPosition(row.voice), row.last - 1) << row.hz;  // on the last word
    Render(1);
    EXPECT_EQ(Gf1GetPosition(row.voice), row.first) << row.hz;
    Render(row.framesPerRing);
    EXPECT_EQ(Gf1GetPosition(row.voice), row.first) << row.hz;
    Gf1StopVoice(row.voice);
  }
}

TEST_F(CardPlaying, FullVolumeLeftReproducesTheSamples) {
  FillLeftArea(4096);
  PlayLeftArea(0, 44100, 511, 0);
  Render(4096);
  for (size_t i = 0; i < 4096; ++i) {
    double expected = TestSample(static_cast<uint32_t>(i)) * 511.0 / 512.0;
    ASSERT_NEAR(out.Left(i), expected, 1.0) << i;
    ASSERT_EQ(out.Right(i), 0) << i;
  }
}

TEST_F(CardPlaying, VolumeIndexZeroIsSilence) {
  FillLeftArea(1024);
  PlayLeftArea(0, 44100, 0, 7);
  Render(1024);
  for (int16_t s : out.data) ASSERT_EQ(s, 0);
  EXPECT_EQ(Gf1GetPosition(0), 2048u);  // silent, but playing
}

// The volume ramp down: the gain falls by the step's share of the log volume every frame,
// so the output shrinks smoothly, never rises, and is silence once the volume reaches 0;
// the voice runs on meanwhile.
TEST_F(CardPlaying, VolumeRampDownFadesToSilenceFrameByFrame) {
  std::vector<int16_t> constant(4096, 20000);
  WriteSamples(0, constant);
  PlayLeftArea(0, 44100, 511, 0);
  Render(100);
  const int16_t full = out.Left(99);
  Gf1RampVolumeDown(0, 12);
  const size_t rampStart = out.Frames();
  Render(400);
  // 4095 / 12 steps: silent after 342 frames.
  for (size_t i = rampStart + 1; i < out.Frames(); ++i) {
    ASSERT_LE(out.Left(i), out.Left(i - 1)) << i;
    ASSERT_LE(out.Left(i - 1) - out.Left(i), full / 20) << "no step larger than 5 % of full scale, at " << i;
  }
  EXPECT_GT(out.Left(rampStart + 10), 0);
  EXPECT_EQ(out.Left(rampStart + 342), 0);
  EXPECT_EQ(out.Left(out.Frames() - 1), 0);
  EXPECT_EQ(Gf1GetPosition(0), 2 * 500u) << "the voice keeps running";
}

TEST_F(CardPlaying, PanPlacesThePowerAtConstantTotal) {
  FillLeftArea(2048);
  struct Row {
    uint8_t pan;
    double leftShare;  // of the power
  };
  const Row rows[] = {{0, 1.0}, {7, 0.5}, {15, 0.0}};
  double reference = 0;
  for (const Row& row : rows) {
    out.data.clear();
    PlayLeftArea(0, 44100, 511, row.pan);
    Render(2048);
    Gf1StopVoice(0);
    double left = 0, right = 0;
    for (size_t i = 0; i < out.Frames(); ++i) {
      left += std::pow(out.Left(i), 2);
      right += std::pow(out.Right(i), 2);
    }
    if (row.pan == 0) reference = left;
    EXPECT_NEAR(left / (left + right), row.leftShare, 1e-6) << int(row.pan);
    EXPECT_NEAR((left + right) / reference, 1.0, 1e-3) << int(row.pan);
  }
}

TEST_F(CardPlaying, StoppedVoiceStaysWhereItIs) {
  FillLeftArea(1024);
  PlayLeftArea(0, 44100, 511, 0);
  Render(300);
  Gf1StopVoice(0);
  uint32_t stoppedAt = Gf1GetPosition(0);
  size_t heard = out.Frames();
  Render(5000);
  EXPECT_EQ(Gf1GetPosition(0), stoppedAt);
  for (size_t i = heard; i < out.Frames(); ++i) ASSERT_EQ(out.Left(i), 0) << i;
  // A voice set up but never started does not move either.
  Gf1SetupVoice(3, 0x400, 0, 0x1FFFF, LoopingWide);
  Render(5000);
  EXPECT_EQ(card.Voice(3).position >> 9, 0x200u);
}

TEST_F(CardPlaying, HalfRateInterpolatesBetweenNeighbours) {
  WriteSamples(0, {0, 10000, -10000, 20000});
  PlayLeftArea(0, 22050, 511, 0);
  Render(6);
  const double expected[] = {0, 5000, 10000, 0, -10000, 5000};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(out.Left(i), expected[i] * 511 / 512, 1.0) << i;
}

TEST_F(CardPlaying, LoopEndInterpolatesTowardsTheLoopStart) {
  // A two-word loop at half rate: the frame between the end and the wrap blends with the start.
  WriteSamples(0x100, {8000, -8000, 30000});
  Gf1SetVolume(0, 511);
  Gf1SetPan(0, 0);
  Gf1SetFrequency(0, 22050);
  Gf1SetupVoice(0, 0x100, 0x100, 0x102, LoopingWide);
  Gf1StartVoice(0, LoopingWide);
  Render(5);
  const double expected[] = {8000, 0, -8000, 0, 8000};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(out.Left(i), expected[i] * 511 / 512, 1.0) << i;
}

TEST_F(CardPlaying, VoicesSumAndClampTo16Bits) {
  WriteSamples(0, std::vector<int16_t>(64, 30000));
  WriteSamples(0x20000, std::vector<int16_t>(64, -30000));
  for (uint8_t voice : {0, 1}) {
    Gf1SetVolume(voice, 511);
    Gf1SetPan(voice, 0);
    Gf1SetupVoice(voice, 0, 0, 0x7F, LoopingWide);
  }
  for (uint8_t voice : {7, 8}) {
    Gf1SetVolume(voice, 511);
    Gf1SetPan(voice, 15);
    Gf1SetupVoice(voice, 0x20000, 0x20000, 0x2007F, LoopingWide);
  }
  for (uint8_t voice : {0, 1, 7, 8}) Gf1StartVoice(voice, LoopingWide);
  Render(100);
  for (size_t i = 0; i < 100; ++i) {
    ASSERT_EQ(out.Left(i), 32767) << i;
    ASSERT_EQ(out.Right(i), -32768) << i;
  }
}

TEST_F(CardPlaying, EightBitVoiceWithoutLoopStopsAtItsEnd) {
  for (uint32_t i = 0; i < 4; ++i) Gf1Poke(0x50000 + i, static_cast<uint8_t>(0x40 - 0x30 * i));
  Gf1SetVolume(2, 511);
  Gf1SetPan(2, 0);
  Gf1SetupVoice(2, 0x50000, 0x50000, 0x50003, 0x01);  // 8-bit, no loop, no roll-over
  Gf1StartVoice(2, 0x01);
  Render(8);
  const double expected[] = {0x40 * 256, 0x10 * 256, -0x20 * 256, -0x50 * 256, 0, 0, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(out.Left(i), expected[i] * 511 / 512, 1.0) << i;
  EXPECT_FALSE(card.Voice(2).Running());
}

TEST_F(CardPlaying, ChipHeldInResetFreezesTheVoices) {
  FillLeftArea(256);
  PlayLeftArea(0, 44100, 511, 0);
  Render(100);
  Gf1Write8(Gf1RegReset, 0);
  Render(100);
  EXPECT_FALSE(card.Voice(0).Running());
  EXPECT_EQ(card.Voice(0).position >> 9, 100u);
  for (size_t i = 100; i < 200; ++i) ASSERT_EQ(out.Left(i), 0) << i;
}

namespace {
uint64_t fakeNowUs = 0;
uint64_t FakeNow() { return fakeNowUs; }
}  // namespace

// Paced by a clock, the card renders up to the present before each port access, so a voice
// sounds from the frame at which it was started.
TEST_F(CardPlaying, AVoiceStartedLaterSoundsLaterToTheFrame) {
  WriteSamples(0, std::vector<int16_t>(65536, 1000));
  fakeNowUs = 0;
  card.PaceByClock(FakeNow);
  for (uint8_t voice : {0, 1}) {
    Gf1SetVolume(voice, 511);
    Gf1SetPan(voice, voice == 0 ? 0 : 15);
    Gf1SetupVoice(voice, 0, 0, 0x1FFFF, LoopingWide);
  }
  Gf1StartVoice(0, LoopingWide);
  size_t first = out.Frames();
  // 44.1 frames a millisecond: the fractions add up, not drop out.
  for (int ms = 1; ms <= 30; ++ms) {
    fakeNowUs = static_cast<uint64_t>(ms) * 1000;
    Gf1GetPosition(0);
    EXPECT_EQ(out.Frames() - first, static_cast<size_t>(ms * 441 / 10)) << ms;
  }
  Gf1StartVoice(1, LoopingWide);
  fakeNowUs = 40000;
  card.RenderToPresent();
  ASSERT_EQ(out.Frames() - first, 1764u);
  EXPECT_NE(out.Left(first), 0);
  EXPECT_EQ(out.Right(first + 1322), 0);
  EXPECT_NE(out.Right(first + 1323), 0);
}

// A burst of port accesses leaves the card as the same accesses made one by one, and a
// burst on ports nobody claims reads as the empty bus.
TEST(PortBurst, SameAsSingleAccessesAndEmptyBusWhereUnclaimed) {
  using Kind = PortOp::Kind;
  auto op = [](Kind kind, int port, int value = 0) {
    return PortOp {kind, static_cast<uint16_t>(port), static_cast<uint16_t>(value)};
  };
  PortOp burst[] = {
      op(Kind::Out8, CardBase + 0x103, 0x43), op(Kind::Out16, CardBase + 0x104, 0x1234),
      op(Kind::Out8, CardBase + 0x103, 0x44), op(Kind::Out8, CardBase + 0x105, 0x05),
      op(Kind::Out8, CardBase + 0x107, 0xA5), op(Kind::In8, CardBase + 0x107),
      op(Kind::In16, CardBase + 0x104),       op(Kind::In8, 0x3F8),
      op(Kind::In16, 0x3F8),
  };
  Gf1Card one {CardBase}, other {CardBase};
  AttachPortDevice(&one);
  PortTransfer(burst, std::size(burst));
  AttachPortDevice(&other);
  PortOut8(CardBase + 0x103, 0x43);
  PortOut16(CardBase + 0x104, 0x1234);
  PortOut8(CardBase + 0x103, 0x44);
  PortOut8(CardBase + 0x105, 0x05);
  PortOut8(CardBase + 0x107, 0xA5);
  EXPECT_EQ(burst[5].value, PortIn8(CardBase + 0x107));
  EXPECT_EQ(burst[6].value, PortIn16(CardBase + 0x104));
  EXPECT_EQ(burst[7].value, 0xFF);
  EXPECT_EQ(burst[8].value, 0xFFFF);
  AttachPortDevice(nullptr);
  PortOp empty[] = {op(Kind::In8, CardBase + 0x107), op(Kind::In16, CardBase + 0x104)};
  PortTransfer(empty, std::size(empty));
  EXPECT_EQ(empty[0].value, 0xFF);
  EXPECT_EQ(empty[1].value, 0xFFFF);
  AttachPortDevice(&one);
  PortOut8(CardBase + 0x103, 0x44);
  EXPECT_EQ(PortIn8(CardBase + 0x107), 0xA5) << "the byte the burst wrote at 0x51234";
  AttachPortDevice(nullptr);
}

// Long bursts of what streaming into DRAM and peeking at it make, broken up by what does not
// fit their pattern (other registers selected, other widths, reads of the data ports), leave
// the card as the same accesses made one by one, and read the same values.
TEST(PortBurst, DramTrafficAsSingleAccesses) {
  using Kind = PortOp::Kind;
  constexpr uint16_t Select = CardBase + 0x103, Low = CardBase + 0x104, High = CardBase + 0x105, Data = CardBase + 0x107;
  const uint8_t selections[] = {0x43, 0x44, 0x43, 0x44, 0x0C, 0x89, 0x8F};
  const PortOp strays[] = {
      {Kind::Out8, Low, 0},   {Kind::Out16, High, 0}, {Kind::In16, Low, 0},    {Kind::In8, High, 0},
      {Kind::Out8, High, 0},  {Kind::Out16, Data, 0}, {Kind::In16, Data, 0},   {Kind::In8, Select, 0},
      {Kind::Out8, CardBase + 0x102, 0},
  };
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto stray = [&] {
    PortOp op = strays[pick(std::size(strays))];
    op.value = static_cast<uint16_t>(random());
    if (op.kind == Kind::Out8) op.value &= 0x1F;  // a voice, a pan, a register, a bank beyond the 20 bits
    // A read's value is only an answer: one that looks like the DRAM registers' selection must not count as one.
    if (op.kind == Kind::In8 || op.kind == Kind::In16) op.value = pick(2) ? 0x43 : 0x44;
    return op;
  };
  std::vector<PortOp> ops;
  while (ops.size() < 60000) {
    switch (pick(4)) {
      case 0:  // a stream of address words and bytes, whatever register is selected, now and then broken
        for (int n = pick(300); n > 0; --n) {
          ops.push_back(pick(50) == 0 ? stray() : PortOp {Kind::Out16, Low, static_cast<uint16_t>(random() & 0x03FF)});
          ops.push_back({Kind::Out8, Data, static_cast<uint16_t>(random() & 0xFF)});
        }
        break;
      case 1:  // peeks as the driver makes them, now and then with another register selected, a poke or a stray
        for (int n = pick(60); n > 0; --n) {
          auto selection = [&](uint8_t usual) { return pick(20) == 0 ? selections[pick(std::size(selections))] : usual; };
          ops.push_back({Kind::Out8, Select, selection(0x43)});
          ops.push_back({Kind::Out16, Low, static_cast<uint16_t>(random() & 0x03FF)});
          ops.push_back({Kind::Out8, Select, selection(0x44)});
          ops.push_back({Kind::Out8, High, static_cast<uint16_t>(random() & 0x1F)});  // bit 4 is beyond the 20 bits
          ops.push_back(pick(20) == 0 ? PortOp {Kind::Out8, Data, static_cast<uint16_t>(random() & 0xFF)}
                                      : PortOp {Kind::In8, Data, 0});
          if (pick(10) == 0) ops[ops.size() - 1 - static_cast<size_t>(pick(5))] = stray();
        }
        break;
      case 2: ops.push_back({Kind::Out8, Select, selections[pick(std::size(selections))]}); break;
      default: ops.push_back(stray());
    }
  }
  Gf1Card burstCard {CardBase}, singleCard {CardBase};
  std::vector<PortOp> burst = ops;
  AttachPortDevice(&burstCard);
  for (size_t at = 0; at < burst.size();) {
    size_t count = std::min<size_t>(1 + static_cast<size_t>(pick(1024)), burst.size() - at);
    PortTransfer(burst.data() + at, count);
    at += count;
  }
  AttachPortDevice(&singleCard);
  for (size_t i = 0; i < ops.size(); ++i) {
    const PortOp& op = ops[i];
    switch (op.kind) {
      case Kind::Out8: PortOut8(op.port, static_cast<uint8_t>(op.value)); break;
      case Kind::Out16: PortOut16(op.port, op.value); break;
      case Kind::In8: ASSERT_EQ(burst[i].value, PortIn8(op.port)) << "access " << i; break;
      case Kind::In16: ASSERT_EQ(burst[i].value, PortIn16(op.port)) << "access " << i; break;
    }
  }
  // The selections, the DRAM address, every voice's pan and the memory the accesses reached.
  auto state = [&](Gf1Card& card) {
    AttachPortDevice(&card);
    std::vector<uint16_t> seen = {PortIn8(CardBase + 0x102), PortIn8(Select)};
    PortOut8(Select, 0x43);
    seen.push_back(PortIn16(Low));
    PortOut8(Select, 0x44);
    seen.push_back(PortIn8(High));
    for (uint8_t voice = 0; voice < 32; ++voice) {
      PortOut8(CardBase + 0x102, voice);
      PortOut8(Select, 0x8C);
      seen.push_back(PortIn8(High));
    }
    for (uint32_t address = 0; address < DramBytes; address += address % 0x10000 == 0x3FF ? 0x10000 - 0x3FF : 1) {
      PortOut8(Select, 0x43);
      PortOut16(Low, static_cast<uint16_t>(address));
      PortOut8(Select, 0x44);
      PortOut8(High, static_cast<uint8_t>(address >> 16));
      seen.push_back(PortIn8(Data));
    }
    AttachPortDevice(nullptr);
    return seen;
  };
  EXPECT_EQ(state(burstCard), state(singleCard));
}
