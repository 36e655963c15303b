// A voice's mixing against its plain definition, one frame at a time: the mixer takes runs of
// frames at once, and every run must end exactly where a frame-by-frame voice reaches its
// loop's last sample, passes its end, stops or changes its volume.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "card/card_voice.h"

namespace {

// Reads one sample as a 16-bit value. An 8-bit sample is a byte, scaled by 256. A 16-bit word
// keeps the bank bits of the address and doubles the word index within its bank: word 0x1FFFF is
// at byte 0x3FFFE, word 0x20000 wraps to byte 0, and word 0x40000 starts the next bank at byte
// 0x40000.
int32_t PlainSample(const std::vector<uint8_t>& dram, uint32_t address, bool wide) {
  if (!wide) return static_cast<int8_t>(dram[address & DramAddressMask]) * 256;
  uint32_t byte = (address & 0xC0000) | (address & 0x1FFFF) << 1;
  return static_cast<int16_t>(dram[byte] | dram[byte + 1] << 8);
}

// The voice as the chip runs it: each frame reads the sample at the position (blended with
// the next one by the fraction), steps, handles the end, then moves a running ramp.
struct PlainVoice {
  // The registers this model advances, frame by frame, alongside the voice under test.
  CardVoice regs;
  // Frames counted since the last ramp step; StepRamp moves the volume only when this reaches the
  // rate's frames per step.
  int rampFrames = 0;

  // Adds to left and right rather than overwriting them. A silent voice reads no sample, but it
  // still steps and wraps.
  void Frame(const std::vector<uint8_t>& dram, int32_t& left, int32_t& right) {
    const bool wide = regs.control & Voice16Bit;
    const bool loop = regs.control & VoiceLoop;
    const uint32_t first = regs.loopStart >> PositionFractionBits;
    const uint32_t last = regs.loopEnd >> PositionFractionBits;
    const VoiceGains gains = GainsFor(regs.volume, regs.pan);
    if (gains.left != 0 || gains.right != 0) {
      uint32_t at = regs.position >> PositionFractionBits;
      int32_t fraction = static_cast<int32_t>(regs.position & PositionFractionMask);
      int32_t sample = PlainSample(dram, at, wide);
      if (fraction != 0) {
        // Inside a loop, the neighbour of the last sample is the loop's first, so the frame before
        // the wrap blends towards the loop start.
        uint32_t next = loop && at == last ? first : (at + 1) & DramAddressMask;
        // The neighbour's share grows with the fraction: at half the fraction range the sample is
        // the midpoint of the two.
        sample += ((PlainSample(dram, next, wide) - sample) * fraction) >> PositionFractionBits;
      }
      // Each gain is a factor with 16 fractional bits.
      left += (sample * gains.left) >> 16;
      right += (sample * gains.right) >> 16;
    }
    // The step is half the frequency, in position units: as the cases use it, 0x400 moves one
    // sample a frame, 0x200 half a sample and 0x800 two.
    regs.position = (regs.position + (regs.frequency >> 1)) & PositionMask;
    if ((regs.position >> PositionFractionBits) > last) {
      if (loop) {
        uint32_t fraction = regs.position & PositionFractionMask;
        // How far the step overshot the last sample. The modulo keeps even a step longer than the
        // loop inside it: with loop 0x100..0x101, landing on 0x104 gives beyond 2 and comes back
        // to 0x100.
        uint32_t beyond = (regs.position >> PositionFractionBits) - last - 1;
        // A loop whose start lies after its end counts as one sample long, so every wrap lands on
        // its start.
        uint32_t length = last >= first ? last - first + 1 : 1;
        regs.position = (first + beyond % length) << PositionFractionBits | fraction;
      } else if (!(regs.rampControl & RampRollOver)) {
        regs.control |= VoiceStopped;
      }
    }
    // The ramp moves after the sample is mixed, so a new volume is first heard in the next frame.
    if (regs.Ramping()) StepRamp();
  }

  // The rate's top two bits choose 1, 8, 64 or 512 frames a step, and its low six bits the step in
  // units of volume >> 4. Rate 12 falls by 12 every frame, so 0xFFF0 (level 0xFFF) reaches 0 after
  // 342 frames. Rate 0x45 adds 5 every 8 frames.
  void StepRamp() {
    constexpr int FramesPerStep[4] = {1, 8, 64, 512};
    if (++rampFrames < FramesPerStep[regs.rampRate >> 6]) return;
    rampFrames = 0;
    int level = regs.volume >> 4;
    const int step = regs.rampRate & 0x3F;
    const bool down = regs.rampControl & RampDecreasing;
    level += down ? -step : step;
    // The bounds are 8-bit register values, raised to the 12-bit level. Crossing one clamps the
    // level to it and sets RampStopped.
    const int limit = (down ? regs.rampStart : regs.rampEnd) << 4;
    if (down ? level <= limit : level >= limit) {
      level = limit;
      regs.rampControl |= RampStopped;
    }
    regs.volume = static_cast<uint16_t>(level << 4);
  }
};

// Packs a sample index and a fraction into the position register's layout.
constexpr uint32_t Position(uint32_t sample, uint32_t fraction = 0) { return sample << PositionFractionBits | fraction; }

struct Case {
  const char* name;
  uint8_t control;
  uint16_t frequency;
  uint32_t loopStart, loopEnd, position;
  uint16_t volume;
  uint8_t pan;
  uint8_t rampControl = RampStopped;
  uint8_t rampRate = 0, rampStart = 0, rampEnd = 0;
};

constexpr uint8_t Looping16 = Voice16Bit | VoiceLoop;
constexpr uint8_t RampRunning = 0;  // neither stopped nor asked to stop

const Case cases[] = {
    {"16-bit loop at the output rate", Looping16, 0x400, Position(0x100), Position(0x4FF), Position(0x100), 0xFFF0, 3},
    {"16-bit loop at the output rate, started mid-sample", Looping16, 0x400, Position(0x100), Position(0x4FF),
     Position(0x180, 0x55), 0xC000, 7},
    {"16-bit loop at half rate", Looping16, 0x200, Position(0x10), Position(0x13F), Position(0x10), 0xE800, 0},
    {"16-bit loop at 48000 Hz", Looping16, 0x45A, Position(0x1000), Position(0x10FF), Position(0x1000), 0xF000, 15},
    {"16-bit loop at two samples a frame", Looping16, 0x800, Position(0x200), Position(0x2FE), Position(0x200), 0xF000, 5},
    {"16-bit loop at 64 samples a frame", Looping16, 0xFFFF, Position(0x0), Position(0x3FF), Position(0x3), 0xF000, 9},
    {"16-bit loop across the bank's word wrap", Looping16, 0x400, Position(0x1FF00), Position(0x200FF), Position(0x1FF00),
     0xF000, 2},
    {"16-bit loop at 48000 Hz across the bank's word wrap", Looping16, 0x45A, Position(0x1FE00), Position(0x201FF),
     Position(0x1FE00), 0xF000, 2},
    {"16-bit loop at 48000 Hz into the next bank", Looping16, 0x45A, Position(0x3FE00), Position(0x401FF),
     Position(0x3FE00), 0xF000, 2},
    {"16-bit loop in the top bank", Looping16, 0x3FF, Position(0xFFE00), Position(0xFFFFF), Position(0xFFE00), 0xF000, 12},
    {"two-sample loop at half rate", Looping16, 0x200, Position(0x100), Position(0x101), Position(0x100), 0xF000, 0},
    {"one-sample loop", Looping16, 0x400, Position(0x100), Position(0x100), Position(0x100), 0xF000, 0},
    {"loop start after its end", Looping16, 0x400, Position(0x300), Position(0x100), Position(0x80), 0xF000, 4},
    {"started past the loop's end", Looping16, 0x400, Position(0x100), Position(0x1FF), Position(0x5000), 0xF000, 4},
    {"loop ending on sample 0", Looping16, 0x400, Position(0x0), Position(0x0), Position(0x0, 0x100), 0xF000, 4},
    {"standing still", Looping16, 0x0, Position(0x100), Position(0x1FF), Position(0x140, 0x80), 0xF000, 4},
    {"8-bit loop at an odd rate", VoiceLoop, 0x3A7, Position(0x50000), Position(0x507FF), Position(0x50000), 0xF000, 6},
    {"8-bit voice without loop stops at its end", 0, 0x400, Position(0x60000), Position(0x60400), Position(0x60000), 0xF000, 1},
    {"16-bit voice without loop stops at its end", Voice16Bit, 0x2C1, Position(0x100), Position(0x3FF), Position(0x100),
     0xF000, 1},
    {"roll-over runs on past the end and around the address space", Voice16Bit, 0xFFFF, Position(0x0), Position(0xFFF00),
     Position(0xFFE00), 0xF000, 1, RampStopped | RampRollOver},
    {"silent voice keeps its place through loops", Looping16, 0x400, Position(0x100), Position(0x1FF), Position(0x100), 0, 7},
    {"silent voice at an odd rate", Looping16, 0x3A7, Position(0x100), Position(0x1FF), Position(0x100, 0x33), 0x0, 0},
    {"silent voice without loop stops", Voice16Bit, 0x400, Position(0x100), Position(0x4FF), Position(0x100), 0, 7},
    {"ramp down to silence", Looping16, 0x400, Position(0x100), Position(0x4FF), Position(0x100), 0xFFF0, 3, RampRunning,
     12, 0x00, 0xFF},
    {"slow ramp up", Looping16, 0x3A7, Position(0x100), Position(0x4FF), Position(0x100), 0x4000, 8, RampRunning, 0x45,
     0x00, 0xF0},
};

// The same voice mixed in chunks of these sizes in turn.
constexpr int ChunkSizes[] = {256, 1, 13, 256, 100, 7, 256, 256, 3, 250};

// Gives each case's registers both to a CardVoice and to the frame-by-frame model, then mixes 40
// rounds of the chunk sizes (1398 frames a round). Registers are compared after every chunk, so a
// chunk boundary falls at many points of a loop or ramp.
void MixEveryCase(const std::vector<uint8_t>& dram, VectorLevel level) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardVoice voice;
    voice.control = c.control;
    voice.frequency = c.frequency;
    voice.loopStart = c.loopStart;
    voice.loopEnd = c.loopEnd;
    voice.position = c.position;
    voice.volume = c.volume;
    voice.pan = c.pan;
    voice.rampControl = c.rampControl;
    voice.rampRate = c.rampRate;
    voice.rampStart = c.rampStart;
    voice.rampEnd = c.rampEnd;
    PlainVoice plain {voice};
    int done = 0;
    for (int round = 0; round < 40; ++round) {
      for (int frames : ChunkSizes) {
        // Prefilled, nonzero buffers show that Mix adds to what is there. Frames after a stop must
        // stay untouched, as the model stops adding.
        std::vector<int32_t> left(frames, 17), right(frames, -5);
        std::vector<int32_t> plainLeft = left, plainRight = right;
        voice.Mix(dram.data(), left.data(), right.data(), frames, level);
        for (int i = 0; i < frames && plain.regs.Running(); ++i) plain.Frame(dram, plainLeft[i], plainRight[i]);
        ASSERT_EQ(left, plainLeft) << "chunk from frame " << done;
        ASSERT_EQ(right, plainRight) << "chunk from frame " << done;
        ASSERT_EQ(voice.position, plain.regs.position) << "after frame " << done + frames;
        ASSERT_EQ(voice.control, plain.regs.control) << "after frame " << done + frames;
        ASSERT_EQ(voice.volume, plain.regs.volume) << "after frame " << done + frames;
        ASSERT_EQ(voice.rampControl, plain.regs.rampControl) << "after frame " << done + frames;
        done += frames;
      }
    }
  }
}

}  // namespace

// At every vector level the processor offers; a fault stops its level at the first chunk that differs.
TEST(CardVoiceMix, RunsOfFramesMatchTheFrameByFrameVoice) {
  // Random DRAM makes every sample differ from its neighbours; the fixed seed repeats the same
  // bytes on every run.
  std::vector<uint8_t> dram(DramBytes);
  std::mt19937 random(12345);
  for (uint8_t& byte : dram) byte = static_cast<uint8_t>(random());
  for (VectorLevel level : VectorLevels) {
    // Levels that UsableVectorLevel does not give back unchanged are skipped, so only levels this
    // processor runs are tested.
    if (UsableVectorLevel(level) != level) continue;
    SCOPED_TRACE(level == VectorLevel::Wide ? "wide vectors" : "baseline vectors");
    MixEveryCase(dram, level);
  }
}
