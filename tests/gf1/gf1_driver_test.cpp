// The driver against an empty bus, against a device that only keeps DRAM, and against the
// emulated card, with every port access recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "card/gf1_card.h"
#include "gf1/gf1.h"
#include "gf1/gf1_private.h"
#include "gf1/port_spy.h"

namespace {

// The emulated card sits on the second base the probe tries, so each probe passes one empty base
// before finding it.
constexpr uint16_t CardBase = 0x220;

// Bases in the order the reset register was first written there.
std::vector<uint16_t> ProbedBases(const PortSpy& spy) {
  std::vector<uint16_t> bases;
  uint16_t selectBase = 0;
  uint8_t selected = 0;
  for (const PortAccess& a : spy.log) {
    if (!a.write) continue;
    // The mask keeps the 0x300 digit and the low nibble, so base+0x103 matches for any base 0x2X0;
    // for base 0x220 that port is 0x323.
    if ((a.port & 0xF0F) == 0x303) {  // base + 0x103
      selectBase = static_cast<uint16_t>(a.port - 0x103);
      // The selected register is remembered so that a later data write can be tied to it; a zero
      // written to base+0x105 while 0x4C is selected counts as a probe of that base, once per
      // base.
      selected = static_cast<uint8_t>(a.value);
    } else if (a.port == selectBase + 0x105 && selected == 0x4C && a.value == 0 &&
               std::find(bases.begin(), bases.end(), selectBase) == bases.end()) {
      bases.push_back(selectBase);
    }
  }
  return bases;
}

// The card is declared before the spy, so it is built first and the spy's pointer to it is valid.
// Each test starts from a finished startup with an empty log.
class Gf1OnCard : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachPortDevice(&spy);
    Gf1Startup();
    ASSERT_EQ(gf1Status, 0);
    // Cleared so that a test's log holds only its own accesses, not the probe and reset.
    spy.log.clear();
  }
  // Detaching keeps later port accesses from reaching this spy once the fixture is destroyed.
  void TearDown() override { AttachPortDevice(nullptr); }

  Gf1Card card {CardBase};
  PortSpy spy {&card};
};

}  // namespace

TEST(Gf1Startup, NoCardProbesEveryBaseInOrderAndFails) {
  // A spy with no device behind it, so no base answers the probe.
  PortSpy spy;
  AttachPortDevice(&spy);
  Gf1Startup();
  AttachPortDevice(nullptr);
  std::vector<uint16_t> expected = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x270, 0x280};
  EXPECT_EQ(ProbedBases(spy), expected);
  EXPECT_EQ(gf1Status, 1);
  // After a failed probe, gf1Base holds the last base tried.
  EXPECT_EQ(gf1Base, 0x280);
  EXPECT_EQ(Gf1StatusText(gf1Status), "Could not find GF1 Base Address !!!");
}

TEST(Gf1Startup, ProbingStopsAtTheCard) {
  Gf1Card card(CardBase);
  PortSpy spy(&card);
  AttachPortDevice(&spy);
  Gf1Startup();
  AttachPortDevice(nullptr);
  EXPECT_EQ(gf1Status, 0);
  EXPECT_EQ(gf1Base, CardBase);
  EXPECT_EQ(ProbedBases(spy), (std::vector<uint16_t> {0x210, 0x220}));
  // Every port the driver touches has a low byte below 0x30: for the card at 0x220 that covers
  // 0x220 to 0x22F and 0x320 to 0x32F, such as 0x327.
  for (const PortAccess& a : spy.log) {
    uint16_t offset = a.port & 0xFF;
    ASSERT_LT(offset, 0x30) << "port " << std::hex << a.port << " touched";
  }
}

TEST(Gf1Startup, LeavesTheChipRunningWithStoppedParkedVoices) {
  Gf1Card card(CardBase);
  PortSpy spy(&card);
  AttachPortDevice(&spy);
  Gf1Startup();
  AttachPortDevice(nullptr);
  EXPECT_EQ(gf1MixShadow, 0x09);
  EXPECT_EQ(card.MixControl(), 0x09);
  std::vector<uint16_t> mixWrites;
  for (const PortAccess& a : spy.log) {
    if (a.write && a.port == CardBase) mixWrites.push_back(a.value);
  }
  // Three writes of 0x0B, then 0x09, which is the value the shadow and the card end with.
  EXPECT_EQ(mixWrites, (std::vector<uint16_t> {0x0B, 0x0B, 0x0B, 0x09}));
  // Fourteen voices are checked. Frequency 0x0400 is what Gf1SetFrequency writes for 44100 Hz in
  // the table below.
  for (int v = 0; v < 14; ++v) {
    CardVoice voice = card.Voice(v);
    EXPECT_FALSE(voice.Running()) << v;
    EXPECT_EQ(voice.position, 0u) << v;
    EXPECT_EQ(voice.pan, 7) << v;
    EXPECT_EQ(voice.volume, 0) << v;
    EXPECT_EQ(voice.frequency, 0x0400) << v;
  }
  // The reset ends with the chip running, DAC and IRQs on.
  std::vector<RegisterWrite> writes = spy.RegisterWrites(CardBase);
  EXPECT_EQ(writes.back(), (RegisterWrite {0x4C, 0x07, 8}));
}

// A device that keeps the probe's DRAM byte but has no voices passes the probe; the reset's
// read-back shows it is no GF1.
TEST(Gf1Startup, DeviceWithoutVoicesFailsInitialisation) {
  // Claims 0x220 to 0x22F and 0x320 to 0x32F. It keeps bytes written to 0x327 in a 512-byte store,
  // addressed by 16-bit writes to 0x324, and reads 0xFF everywhere else.
  class DramOnly : public PortDevice {
   public:
    bool Claims(uint16_t port) const override { return (port & 0xFF0) == 0x220 || (port & 0xFF0) == 0x320; }
    uint8_t In8(uint16_t port) override { return port == 0x327 ? dram[address] : 0xFF; }
    void Out8(uint16_t port, uint8_t value) override {
      if (port == 0x327) dram[address] = value;
    }
    uint16_t In16(uint16_t) override { return 0xFFFF; }
    void Out16(uint16_t port, uint16_t value) override {
      // Masking with 0x1FF keeps every address inside the 0x200-byte store.
      if (port == 0x324) address = value & 0x1FF;
    }

   private:
    uint8_t dram[0x200] = {};
    uint16_t address = 0;
  } device;
  AttachPortDevice(&device);
  Gf1Startup();
  AttachPortDevice(nullptr);
  // The probe stops at this base, yet the reset still reports failure with code 2.
  EXPECT_EQ(gf1Base, 0x220);
  EXPECT_EQ(gf1Status, 2);
  EXPECT_EQ(Gf1StatusText(2), "Could not initialize GF1 !!!");
}

TEST(Gf1StatusText, EveryCode) {
  EXPECT_EQ(Gf1StatusText(0), "GF1 OK!");
  EXPECT_EQ(Gf1StatusText(1), "Could not find GF1 Base Address !!!");
  EXPECT_EQ(Gf1StatusText(2), "Could not initialize GF1 !!!");
  EXPECT_EQ(Gf1StatusText(3), "Could not reset GF1 !!!");
  EXPECT_EQ(Gf1StatusText(4), "Channel 0 is not active !!!");
  // A code past the last known one gives an empty text.
  EXPECT_EQ(Gf1StatusText(5), "");
}

TEST(Gf1VolumeTable, FollowsTheRule) {
  struct Row {
    int index;
    uint16_t value;
  };
  const Row rows[] = {{0, 0x000},   {1, 0x700},   {2, 0x7FF},   {3, 0x880},   {4, 0x8FF},
                      {9, 0xA20},   {100, 0xD90}, {256, 0xEFF}, {257, 0xF01}, {400, 0xF90},
                      {511, 0xFFF}};
  // Sample points of the table. Index 0 is silence, and index 1 already jumps to 0x700.
  for (const Row& row : rows) EXPECT_EQ(Gf1VolumeTable[row.index], row.value) << row.index;
  // A louder index is never a quieter volume.
  for (int v = 2; v < 512; ++v) EXPECT_GT(Gf1VolumeTable[v], Gf1VolumeTable[v - 1]) << v;
}

TEST_F(Gf1OnCard, SetVolumeWritesTheLogVolume) {
  struct Row {
    uint16_t index, written;
  };
  for (Row row : {Row {0, 0x0000}, Row {511, 0xFFF0}, Row {400, 0xF900}}) {
    spy.log.clear();
    // One 16-bit write to register 0x09 per call. The written value is the table entry shifted
    // left by four: 0xFFF becomes 0xFFF0, and entry 400's 0xF90 becomes 0xF900.
    Gf1SetVolume(3, row.index);
    std::vector<RegisterWrite> writes = spy.RegisterWrites(CardBase);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (RegisterWrite {0x09, row.written, 16})) << row.index;
    EXPECT_EQ(card.Voice(3).volume, row.written);
  }
}

TEST_F(Gf1OnCard, SetFrequencyWritesTheFrequencyControl) {
  struct Row {
    uint32_t hz;
    uint16_t written;
  };
  // The rows fix the mapping: 44100 Hz gives 0x0400 and 22050 Hz exactly half of that, 0x0200.
  const Row rows[] = {{44100, 0x0400}, {8000, 0x00BA}, {22050, 0x0200}, {48000, 0x045A}, {64000, 0x05CE}};
  for (const Row& row : rows) {
    spy.log.clear();
    Gf1SetFrequency(5, row.hz);
    std::vector<RegisterWrite> writes = spy.RegisterWrites(CardBase);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (RegisterWrite {0x01, row.written, 16})) << row.hz;
    EXPECT_EQ(card.Voice(5).frequency, row.written);
  }
}

TEST_F(Gf1OnCard, SetupVoiceLoadsWordAddressesInOrder) {
  Gf1SetupVoice(7, 0x20000, 0x20000, 0x3FFFF, 0x0D);
  // Byte addresses are halved into word addresses. For 0x20000 the word is 0x10000, so the high
  // register gets word>>7 = 0x0200 and the low register gets (word&0x7F)<<9 = 0. For the loop end
  // 0x3FFFF the word is 0x1FFFF, giving 0x03FF and 0xFE00. The position's low register is written
  // before its high one here.
  std::vector<RegisterWrite> expected = {
      {0x0D, 0x0D, 8},   {0x0D, 0x0D, 8},  {0x0B, 0x0000, 16}, {0x0A, 0x0200, 16},
      {0x02, 0x0200, 16}, {0x03, 0x0000, 16}, {0x04, 0x03FF, 16}, {0x05, 0xFE00, 16},
  };
  EXPECT_EQ(spy.RegisterWrites(CardBase), expected);
  CardVoice voice = card.Voice(7);
  // The card keeps positions with nine fraction bits, hence the shift by nine.
  EXPECT_EQ(voice.position >> 9, 0x10000u);
  EXPECT_EQ(voice.loopStart >> 9, 0x10000u);
  EXPECT_EQ(voice.loopEnd >> 9, 0x1FFFFu);
  EXPECT_EQ(voice.rampControl, 0x0D);
  EXPECT_FALSE(voice.Running());
}

TEST_F(Gf1OnCard, GetPositionOfA16BitVoice) {
  Gf1SelectVoice(2);
  Gf1Write8(Gf1RegVoiceControl, 0x07);  // stopped, 16-bit
  Gf1Write16(Gf1RegPositionHigh, 0x01FF);
  Gf1Write16(Gf1RegPositionLow, 0xFE00 | 0x1FF);  // the fraction is dropped
  // High 0x01FF<<7 is 0xFF80, and low 0xFFFF>>9 is 0x7F, so the word is 0xFFFF; a 16-bit voice
  // doubles that to the byte address 0x1FFFE.
  EXPECT_EQ(Gf1GetPosition(2), 0x1FFFEu);
  Gf1Write8(Gf1RegVoiceControl, 0x03);  // the same registers on an 8-bit voice
  // On an 8-bit voice the same registers give the word value itself.
  EXPECT_EQ(Gf1GetPosition(2), 0xFFFFu);
}

TEST_F(Gf1OnCard, SetPositionConvertsFor16BitVoicesHighBeforeLow) {
  Gf1SetupVoice(9, 0x20000, 0x20000, 0x3FFFF, 0x0D);
  Gf1StartVoice(9, 0x0D);
  // Starting with 0x0D leaves the voice's control reading 0x0C.
  EXPECT_EQ(card.Voice(9).control, 0x0C);
  spy.log.clear();
  Gf1SetPosition(9, 0x2A002);
  std::vector<RegisterWrite> writes = spy.RegisterWrites(CardBase);
  // Byte address 0x2A002 is word 0x15001, written high register first, then low. Reading it back
  // gives the byte address again.
  std::vector<RegisterWrite> expected = {{0x0A, Gf1AddrHigh(0x15001), 16}, {0x0B, Gf1AddrLow(0x15001), 16}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(Gf1GetPosition(9), 0x2A002u);
}

TEST_F(Gf1OnCard, StopVoiceStopsAndClearsRollOverAndIrq) {
  Gf1SetupVoice(4, 0, 0, 0x1FFFF, 0x0D);
  Gf1StartVoice(4, 0x2D);  // with the end IRQ enabled
  EXPECT_TRUE(card.Voice(4).Running());
  Gf1StopVoice(4);
  CardVoice voice = card.Voice(4);
  EXPECT_EQ(voice.control, 0x0F);  // stopped, stop request, 16-bit, loop
  // The ramp control drops from 0x0D to 0x09, so only bit 0x04 changes.
  EXPECT_EQ(voice.rampControl, 0x09);
  EXPECT_FALSE(voice.Running());
}

TEST_F(Gf1OnCard, PokeAndPeekReachAllOfDram) {
  // The addresses cover both sides of the 64 KB boundary and the top of 1 MB. Address^0x5A gives
  // neighbours different bytes, such as 0xA5 at 0x0FFFF and 0x5A at 0x10000.
  for (uint32_t address : {0x00000u, 0x0FFFFu, 0x10000u, 0x7A5A5u, 0xFFFFFu}) {
    Gf1Poke(address, static_cast<uint8_t>(address ^ 0x5A));
  }
  for (uint32_t address : {0x00000u, 0x0FFFFu, 0x10000u, 0x7A5A5u, 0xFFFFFu}) {
    EXPECT_EQ(Gf1Peek(address), static_cast<uint8_t>(address ^ 0x5A)) << std::hex << address;
  }
}

TEST_F(Gf1OnCard, BulkWriterCostsTwoPortWritesAByteAndResumes) {
  Gf1BulkWriter writer;
  writer.Begin(0x2FFFE);
  // Cleared after Begin, so the count covers one Put alone.
  spy.log.clear();
  writer.Put(0x11);
  EXPECT_EQ(spy.log.size(), 2u);
  Gf1SetPan(0, 3);  // any driver call changes the selection
  // Resume is needed because SetPan moved the selection. The next three bytes land at 0x2FFFF,
  // 0x30000 and 0x30001.
  writer.Resume();
  writer.Put(0x22);  // crosses into the next 64 KB
  writer.Put(0x33);
  writer.Put(0x44);
  EXPECT_EQ(writer.Address(), 0x30002u);
  const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Gf1Peek(0x2FFFE + i), expected[i]) << i;
}

// Where the streams below begin: 0x2FE00's is the one read back at the end.
constexpr uint32_t StreamStarts[] = {0x2FE01, 0x2FE00};

// The burst forms make exactly the port accesses of the calls they stand for, in order
// (the spy records a burst access by access), across a 64 KB boundary too, and read what
// those calls read.
TEST_F(Gf1OnCard, BurstsMakeTheAccessesOfTheSingleCalls) {
  std::vector<int16_t> samples;
  // Values step by 977, so both bytes of each sample vary.
  for (int i = 0; i < 700; ++i) samples.push_back(static_cast<int16_t>(i * 977 - 30000));
  struct Case {
    const char* name;
    // Each form fills the out vector only when it reads something. The stream forms and the burst
    // position form read nothing into it.
    void (*single)(const std::vector<int16_t>&, std::vector<uint8_t>&);
    void (*burst)(const std::vector<int16_t>&, std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"samples streamed from 0x2FE01 (a sample's bytes either side of the 64 KB boundary), then from 0x2FE00",
       [](const std::vector<int16_t>& s, std::vector<uint8_t>&) {
         // 700 samples are 1400 bytes. From 0x2FE01, byte 511 is the high byte of sample 255, and
         // it lands at 0x30000, while its low byte sits at 0x2FFFF.
         for (uint32_t start : StreamStarts) {
           Gf1BulkWriter writer;
           writer.Begin(start);
           for (int16_t v : s) {
             writer.Put(static_cast<uint8_t>(v));
             writer.Put(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
           }
         }
       },
       [](const std::vector<int16_t>& s, std::vector<uint8_t>&) {
         for (uint32_t start : StreamStarts) {
           Gf1BulkWriter writer;
           writer.Begin(start);
           writer.PutSamples(s.data(), s.size());
         }
       }},
      {"every fourth byte from 0x2FE01",
       [](const std::vector<int16_t>&, std::vector<uint8_t>& out) {
         // 300 reads at stride four end at 0x302AD, past the 64 KB boundary.
         for (uint32_t i = 0; i < 300; ++i) out.push_back(Gf1Peek(0x2FE01 + 4 * i));
       },
       [](const std::vector<int16_t>&, std::vector<uint8_t>& out) {
         out.resize(300);
         Gf1PeekMany(0x2FE01, 4, 300, out.data());
       }},
      {"a voice's position",
       [](const std::vector<int16_t>&, std::vector<uint8_t>& out) {
         Gf1SelectVoice(3);
         out.push_back(static_cast<uint8_t>(Gf1Read16(Gf1RegReadPositionHigh)));
         out.push_back(static_cast<uint8_t>(Gf1Read16(Gf1RegReadPositionLow)));
         out.push_back(Gf1Read8(Gf1RegReadVoiceControl));
       },
       [](const std::vector<int16_t>&, std::vector<uint8_t>&) { Gf1GetPosition(3); }},
  };
  // Voice 3 is set up so that the position case reads a voice with known registers.
  Gf1SetupVoice(3, 0x1234, 0, 0x1FFFF, 0x0D);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> singleRead, burstRead;
    spy.log.clear();
    c.single(samples, singleRead);
    // Copied before the log is cleared for the burst form.
    std::vector<PortAccess> single = spy.log;
    spy.log.clear();
    c.burst(samples, burstRead);
    // Stops the case on a length mismatch, before the loop would index past the shorter log.
    ASSERT_EQ(spy.log.size(), single.size());
    for (size_t i = 0; i < single.size(); ++i) {
      const PortAccess &a = single[i], &b = spy.log[i];
      ASSERT_TRUE(a.write == b.write && a.width == b.width && a.port == b.port && a.value == b.value) << "access " << i;
    }
    // Reads are compared only where the burst form returned data. The position case compares
    // accesses alone.
    if (!burstRead.empty()) {
      EXPECT_EQ(burstRead, singleRead);
    }
  }
  // What the stream wrote, the peeks read back.
  std::vector<uint8_t> bytes(2 * samples.size());
  // Reads the 0x2FE00 stream back at stride one and rebuilds each sample little-endian, low byte
  // first.
  Gf1PeekMany(0x2FE00, 1, static_cast<int>(bytes.size()), bytes.data());
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8), samples[i]) << i;
  }
}
