// The equaliser, bit for bit: designs worked out by hand, the fixed-point arithmetic of a
// band (wrap, truncation, clamp), its history across blocks, a band order broken by the
// configuration file, and the probe of the filter display.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "effects/engine_fixture.h"
#include "effects/equaliser.h"

namespace {

constexpr int B = EngineBlockFrames;

// The gain is given signed and stored offset by K0Offset, as the settings record holds it.
EqBand Band(uint16_t freq, uint16_t qt, int k0, uint8_t type) {
  return EqBand {freq, qt, static_cast<uint16_t>(k0 + K0Offset), type};
}

// Fields are in the order the expected lists are written, a2 before a1.
struct Coefficients {
  int32_t b0, b1, b2, a2, a1;
};

void ExpectDesign(const BandCoefficients& c, const Coefficients& e, const char* what) {
  EXPECT_EQ(c.b0, e.b0) << what;
  EXPECT_EQ(c.b1, e.b1) << what;
  EXPECT_EQ(c.b2, e.b2) << what;
  EXPECT_EQ(c.a2, e.a2) << what;
  EXPECT_EQ(c.a1, e.a1) << what;
}

// Deterministic for a seed; the default range leaves out -32768, so no clamp can alter a sample
// that passes unchanged.
std::vector<int16_t> Noise(int count, unsigned seed, int low = -32767, int high = 32767) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(low, high);
  std::vector<int16_t> out(count);
  for (int16_t& s : out) s = static_cast<int16_t>(value(random));
  return out;
}

// One band by its definition, sample after sample, over the signal in place.
void ReferenceBand(int16_t* s, int count, const BandCoefficients& c, EqSlot input, EqSlot& output) {
  int64_t x1 = input.last, x2 = input.secondLast, y1 = output.last, y2 = output.secondLast;
  for (int n = 0; n < count; ++n) {
    int64_t sum = int64_t {c.b0} * s[n] + int64_t {c.b1} * x1 + int64_t {c.b2} * x2 - int64_t {c.a1} * y1 -
                  int64_t {c.a2} * y2;
    // Only the low 32 bits of the sum are kept, as a signed value.
    auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum)));
    // Division, not a shift, so results truncate toward zero: -4097 / 4096 gives -1.
    int64_t y = std::clamp<int64_t>(wrapped / 4096, -32767, 32767);
    x2 = x1, x1 = s[n], y2 = y1, y1 = y;
    s[n] = static_cast<int16_t>(y);
  }
  // The slot takes the last two outputs, so count must be at least 2.
  output = EqSlot {s[count - 1], s[count - 2]};
}

}  // namespace

// The design rounds to the nearest integer: -8/3 x 4096 = -10922.67 gives -10923, 1/3 x 4096 =
// 1365.33 gives 1365, 3/102 x 4096 = 120.47 gives 120, and 2/3 x 4096 = 2730.67 gives 2731.
TEST(EqualiserDesign, HandWorkedBands) {
  // At a quarter of the rate the cotangent C is 1, so with Q = 1: A0 = 2 + D1, and every
  // coefficient is a small fraction.
  struct Case {
    const char* what;
    EqBand band;
    uint32_t fs;
    Coefficients expected;
  } cases[] = {
      // cut: R1 = 1, D1 = 100: b0 = 3/102, b2 = 1/102, a2 = -98/102
      {"peaking -40 dB uses the cut form", Band(11025, 10, -40, 1), 44100, {120, 0, 40, -3935, 0}},
      // boost: R1 = 10, D1 = 1: b0 = 12/3, b2 = -8/3, a2 = 1/3
      {"peaking +20 dB", Band(11025, 10, 20, 1), 44100, {16384, 0, -10923, 1365, 0}},
      {"band-pass 0 dB", Band(11025, 10, 0, 2), 44100, {1365, 0, -1365, 1365, 0}},
      {"low-pass 0 dB", Band(11025, 10, 0, 3), 44100, {2731, 2731, 0, 1365, 0}},
      {"high-pass 0 dB", Band(11025, 10, 0, 4), 44100, {2731, -2731, 0, 1365, 0}},
      // at FS / 2, C = 0: the 0 dB peaking band is (1, 2, 1, 1, 2)
      {"20 kHz at 22050 Hz is designed at 11025 Hz", Band(20000, 10, 0, 1), 22050, {4096, 8192, 4096, 4096, 8192}},
      {"exactly FS / 2", Band(11025, 10, 0, 1), 22050, {4096, 8192, 4096, 4096, 8192}},
  };
  for (const Case& c : cases) ExpectDesign(DesignBandCoefficients(c.band, c.fs), c.expected, c.what);
}

// With b0 at unity and the feedback terms equal to the feed-forward ones, numerator and
// denominator cancel.
TEST(EqualiserDesign, ZeroDecibelPeakingIsTheIdentity) {
  for (uint16_t freq : {20, 200, 1000, 12000, 20000}) {
    for (uint16_t qt : {8, 20, 500}) {
      BandCoefficients c = DesignBandCoefficients(Band(freq, qt, 0, 1), 44100);
      EXPECT_EQ(c.b0, 4096) << freq << " " << qt;
      EXPECT_EQ(c.b1, c.a1) << freq << " " << qt;
      EXPECT_EQ(c.b2, c.a2) << freq << " " << qt;
    }
  }
}

// Switching band 2 off and redesigning leaves the +20 dB coefficients in place: b0 stays 12/3 x
// 4096 = 16384.
TEST(EqualiserDesign, EngineKeepsTheLastDesignOfABandSwitchedOff) {
  EngineFixture f;
  f.settings.Q[2] = Band(11025, 10, 20, 1);
  f.engine.SetDesignRate(44100);
  f.engine.DesignBand(2);
  f.settings.Q[2].type = 0;
  f.settings.Q[2].k0 = 0;
  f.engine.DesignBand(2);
  EXPECT_EQ(f.engine.Coefficients(2).b0, 16384);
}

// b0 = 1 divides by 4096; b0 = 1 << 20 multiplies by 256 after wrapping: 32767 x 2^20 keeps
// 0xFFF00000 = -1048576, which gives -256, while 2047 x 256 = 524032 clamps to 32767; b0 = 8192
// doubles, so -16384 gives -32768 and clamps to -32767.
TEST(EqualiserFilter, FixedPointArithmetic) {
  struct Case {
    const char* what;
    BandCoefficients c;
    EqSlot input, output;
    std::vector<int16_t> in, out;
  } cases[] = {
      {"truncation toward zero", {1, 0, 0, 0, 0}, {}, {}, {-4097, 4097, -4096, 4095, -4095, -1}, {-1, 1, -1, 0, 0, 0}},
      {"products and sums wrap in 32 bits", {1 << 20, 0, 0, 0, 0}, {}, {}, {32767, -2, 0, 2047}, {-256, -512, 0, 32767}},
      {"clamp to -32767..32767", {8192, 0, 0, 0, 0}, {}, {}, {20000, -20000, -16384, 16383}, {32767, -32767, -32767, 32766}},
      {"x[n-1] and x[n-2] start from the input slot", {0, 4096, 0, 0, 0}, {7, 5}, {}, {1, 2, 3}, {7, 1, 2}},
      {"x[n-2]", {0, 0, 4096, 0, 0}, {7, 5}, {}, {1, 2, 3}, {5, 7, 1}},
      {"y[n-1] starts from the output slot", {4096, 0, 0, 0, -4096}, {}, {10, 0}, {1, 1, 1}, {11, 12, 13}},
      {"y[n-2]", {4096, 0, 0, -4096, 0}, {}, {3, 4}, {1, 1, 1, 1}, {5, 4, 6, 5}},
  };
  for (Case& c : cases) {
    // Two samples before the signal take the output slot's old values, which the chain writes
    // there as frames -1 and -2.
    std::vector<int16_t> samples(2 + c.in.size());
    std::copy(c.in.begin(), c.in.end(), samples.begin() + 2);
    EqSlot output = c.output;
    ChainStage stage {&c.c, c.input, &output};
    RunChain(samples.data() + 2, static_cast<int>(c.in.size()), &stage, 1, ProcessorVectorLevel());
    EXPECT_EQ(std::vector<int16_t>(samples.begin() + 2, samples.end()), c.out) << c.what;
    EXPECT_EQ(output.last, c.out.back()) << c.what;
    EXPECT_EQ(output.secondLast, c.out[c.out.size() - 2]) << c.what;
    EXPECT_EQ(samples[1], static_cast<int16_t>(c.output.last)) << c.what << ": prefix frame -1";
    EXPECT_EQ(samples[0], static_cast<int16_t>(c.output.secondLast)) << c.what << ": prefix frame -2";
  }
}

// Coefficients up to +-70000 and full-scale noise force wraps and clamps; each chain must equal
// its bands run one after another by the reference, on every vector level this processor runs.
TEST(EqualiserFilter, ChainsOfOneToThreeBandsAsTheBandsOneAfterAnother) {
  // Large coefficients and full-scale noise, so that sums wrap and outputs clamp.
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> coefficient(-70000, 70000);
  for (VectorLevel level : LevelsOfThisProcessor()) {
  for (int stages = 1; stages <= 3; ++stages) {
    for (int count : {2, 3, 2048, B}) {
      const std::string what = std::to_string(stages) + " over " + std::to_string(count) + " at " + LevelName(level);
      BandCoefficients c[3];
      EqSlot inputs[3], outputs[3], expectedOutputs[3];
      for (int k = 0; k < 3; ++k) {
        c[k] = BandCoefficients {coefficient(random), coefficient(random), coefficient(random), coefficient(random),
                                 coefficient(random)};
        // % 32768 keeps slot values within -32767..32767.
        inputs[k] = EqSlot {coefficient(random) % 32768, coefficient(random) % 32768};
        outputs[k] = expectedOutputs[k] = EqSlot {coefficient(random) % 32768, coefficient(random) % 32768};
      }
      std::vector<int16_t> signal = Noise(count, static_cast<unsigned>(stages * 100 + count), -32768, 32767);
      std::vector<int16_t> expected = signal;
      for (int k = 0; k < stages; ++k) ReferenceBand(expected.data(), count, c[k], inputs[k], expectedOutputs[k]);
      std::vector<int16_t> samples(2 + count);
      std::copy(signal.begin(), signal.end(), samples.begin() + 2);
      ChainStage chain[3];
      for (int k = 0; k < 3; ++k) chain[k] = ChainStage {&c[k], inputs[k], &outputs[k]};
      RunChain(samples.data() + 2, count, chain, stages, level);
      EXPECT_EQ(std::vector<int16_t>(samples.begin() + 2, samples.end()), expected) << what;
      for (int k = 0; k < stages; ++k) {
        EXPECT_EQ(outputs[k].last, expectedOutputs[k].last) << what;
        EXPECT_EQ(outputs[k].secondLast, expectedOutputs[k].secondLast) << what;
      }
    }
  }
  }
}

// Left takes bands 0..2 and right 3..5; zero stages leaves that channel untouched. Running both
// chains together must give what RunChain gives for each alone, samples and slots alike.
TEST(EqualiserFilter, TwoChainsSideBySideAsEachAlone) {
  std::mt19937 random(6);
  std::uniform_int_distribution<int32_t> coefficient(-70000, 70000);
  auto slot = [&] { return EqSlot {coefficient(random) % 32768, coefficient(random) % 32768}; };
  for (VectorLevel level : LevelsOfThisProcessor()) {
    for (int leftStages = 0; leftStages <= 3; ++leftStages) {
      for (int rightStages = 0; rightStages <= 3; ++rightStages) {
        for (int count : {3, 4, B}) {
          BandCoefficients c[6];
          EqSlot inputs[6], alone[6], paired[6];
          for (int k = 0; k < 6; ++k) {
            c[k] = BandCoefficients {coefficient(random), coefficient(random), coefficient(random),
                                     coefficient(random), coefficient(random)};
            inputs[k] = slot();
            alone[k] = paired[k] = slot();
          }
          std::vector<int16_t> a(2 + count), b(2 + count);
          std::vector<int16_t> l = Noise(count, 7 + count, -32768, 32767), r = Noise(count, 8 + count, -32768, 32767);
          std::copy(l.begin(), l.end(), a.begin() + 2);
          std::copy(r.begin(), r.end(), b.begin() + 2);
          std::vector<int16_t> expectedLeft = a, expectedRight = b;
          ChainStage aloneStages[6], pairedStages[6];
          for (int k = 0; k < 6; ++k) {
            aloneStages[k] = ChainStage {&c[k], inputs[k], &alone[k]};
            pairedStages[k] = ChainStage {&c[k], inputs[k], &paired[k]};
          }
          RunChain(expectedLeft.data() + 2, count, aloneStages, leftStages, level);
          RunChain(expectedRight.data() + 2, count, aloneStages + 3, rightStages, level);
          RunChainPair(ChainRun {a.data() + 2, pairedStages, leftStages},
                       ChainRun {b.data() + 2, pairedStages + 3, rightStages}, count, level);
          const std::string what = std::to_string(leftStages) + " and " + std::to_string(rightStages) + " bands over " +
                                   std::to_string(count) + " at " + LevelName(level);
          EXPECT_EQ(a, expectedLeft) << what;
          EXPECT_EQ(b, expectedRight) << what;
          for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(paired[k].last, alone[k].last) << what << ", slot of band " << k + 1;
            EXPECT_EQ(paired[k].secondLast, alone[k].secondLast) << what << ", slot of band " << k + 1;
          }
        }
      }
    }
  }
}

// Four 0 dB peaking bands, three on the left and one on the right, must return the noise exactly
// over three blocks.
TEST(EqualiserFilter, ZeroDecibelBandsPassTheSignal) {
  EngineFixture f;
  f.settings.EQ = 1;
  f.settings.Q[1] = Band(100, 8, 0, 1);
  f.settings.Q[2] = Band(1000, 20, 0, 1);
  f.settings.Q[3] = Band(15000, 500, 0, 1);
  f.settings.Q[4] = Band(3000, 30, 0, 1);
  f.engine.DesignAllBands();
  std::vector<int16_t> left = Noise(3 * B, 1), right = Noise(3 * B, 2);
  std::vector<Frame> frames(3 * B);
  for (int t = 0; t < 3 * B; ++t) frames[t] = {left[t], right[t]};
  f.UseFrames(frames);
  for (int k = 0; k < 3; ++k) {
    std::vector<Frame> out = f.NextBlock();
    for (int j = 0; j < B; ++j) ASSERT_EQ(out[j], frames[k * B + j]) << "block " << k << " frame " << j;
  }
}

// The left band clamps -32768 to -32767; the right chain has no band on, so its sample is passed
// untouched.
TEST(EqualiserFilter, MinusFullScaleIsClampedByAZeroDecibelBand) {
  EngineFixture f;
  f.settings.EQ = 1;
  f.settings.Q[1] = Band(1000, 20, 0, 1);
  f.engine.DesignAllBands();
  f.UseFrames({{-32768, -32768}});
  EXPECT_EQ(f.NextBlock()[0], (Frame {-32767, -32768}));
}

namespace {

// What the engine must give for the left chain over `blocks` blocks, from the rules of
// the history: band k of a chain takes its input history, at each block's start, from the
// slot of the band before it (which keeps its old values while that band is off) and its
// output history from its own slot.
std::vector<int16_t> ChainByTheRules(std::vector<int16_t> signal, const bool on[3], const BandCoefficients design[3]) {
  EqSlot slots[4] = {};
  int16_t* s = signal.data();
  std::vector<int16_t> block(2 + B);
  for (size_t at = 0; at < signal.size(); at += B) {
    EqSlot start[4] = {slots[0], slots[1], slots[2], slots[3]};
    std::copy(s + at, s + at + B, block.begin() + 2);
    bool first = true;
    for (int k = 0; k < 3; ++k) {
      if (!on[k]) continue;
      if (first) slots[0] = EqSlot {block[2 + B - 1], block[2 + B - 2]};
      first = false;
      ReferenceBand(block.data() + 2, B, design[k], start[k], slots[k + 1]);
    }
    std::copy(block.begin() + 2, block.end(), s + at);
  }
  return signal;
}

}  // namespace

// Both channels carry the same bands and signal, so the pair run is checked on both. A band is
// switched off by type 0, but its reference design uses its real type, which is only used while it
// is on.
TEST(EqualiserFilter, HistoryAcrossBlocksAndBrokenBandOrders) {
  const EqBand bands[3] = {Band(200, 10, 12, 1), Band(2000, 30, -12, 2), Band(5000, 7, 6, 4)};
  struct Case {
    const char* what;
    bool on[3];
  } cases[] = {
      {"all three", {true, true, true}},
      {"a prefix", {true, true, false}},
      {"the middle band off", {true, false, true}},
      {"the first band off", {false, true, true}},
      {"only the last", {false, false, true}},
  };
  const std::vector<int16_t> signal = Noise(4 * B, 3, -12000, 12000);
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.EQ = 1;
    BandCoefficients design[3];
    for (int k = 0; k < 3; ++k) {
      // The right chain the same as the left, which then runs beside it.
      for (int band : {1 + k, 4 + k}) {
        f.settings.Q[band] = bands[k];
        f.settings.Q[band].type = c.on[k] ? bands[k].type : 0;
      }
      design[k] = DesignBandCoefficients(bands[k], 44100);
    }
    f.engine.DesignAllBands();
    std::vector<Frame> frames(signal.size());
    for (size_t t = 0; t < signal.size(); ++t) frames[t] = {signal[t], signal[t]};
    f.UseFrames(frames);
    std::vector<int16_t> expected = ChainByTheRules(signal, c.on, design);
    for (int k = 0; k < 4; ++k) {
      std::vector<Frame> out = f.NextBlock();
      for (int j = 0; j < B; ++j) {
        const int16_t e = expected[k * B + j];
        ASSERT_EQ(out[j], (Frame {e, e})) << c.what << ": block " << k << " frame " << j;
      }
    }
  }
}

// With bands 4 and 5 next to each other, block-by-block filtering must equal one run over the
// whole signal; the left channel is zero.
TEST(EqualiserFilter, InPrefixOrderBlocksJoinSeamlessly) {
  // With the bands in order, filtering block by block gives what one run over the whole
  // signal gives: the history slots and prefixes carry each band across the joins.
  const std::vector<int16_t> signal = Noise(3 * B, 4, -8000, 8000);
  EngineFixture f;
  f.settings.EQ = 1;
  f.settings.Q[4] = Band(300, 15, 9, 1);
  f.settings.Q[5] = Band(3000, 15, 0, 3);
  f.engine.DesignAllBands();
  std::vector<Frame> frames(signal.size());
  for (size_t t = 0; t < signal.size(); ++t) frames[t] = {0, signal[t]};
  f.UseFrames(frames);
  BandCoefficients d4 = DesignBandCoefficients(f.settings.Q[4], 44100);
  BandCoefficients d5 = DesignBandCoefficients(f.settings.Q[5], 44100);
  std::vector<int16_t> whole = signal;
  EqSlot s4, s5;
  // s4 and s5 only receive the end history; the runs start from empty slots like a fresh engine.
  ReferenceBand(whole.data(), static_cast<int>(whole.size()), d4, {}, s4);
  ReferenceBand(whole.data(), static_cast<int>(whole.size()), d5, {}, s5);
  for (int k = 0; k < 3; ++k) {
    std::vector<Frame> out = f.NextBlock();
    for (int j = 0; j < B; ++j) ASSERT_EQ(out[j].right, whole[k * B + j]) << "block " << k << " frame " << j;
  }
}

// With no filter the expected peak is 8192; +8 dB gives 8192 x 2.512 = 20579, inside 20500..20700,
// and +15 dB gives 8192 x 5.62 = 46000, clipped to 32767.
TEST(EqualiserProbe, MeasuresTheLeftChain) {
  struct Case {
    const char* what;
    uint8_t eq;
    EqBand band1;
    uint16_t frequency;
    int low, high;  // the peak expected
  } cases[] = {
      {"EQ off: the probe's own peak", 0, Band(1000, 10, -40, 1), 1000, 8192, 8192},
      {"all left bands off", 1, Band(1000, 10, -40, 0), 1000, 8192, 8192},
      {"a -40 dB notch at its frequency", 1, Band(1000, 10, -40, 1), 1000, 1, 200},
      {"+8 dB at its frequency", 1, Band(1000, 10, 8, 1), 1000, 20500, 20700},
      {"+15 dB clips", 1, Band(1000, 10, 15, 1), 1000, 32767, 32767},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.EQ = c.eq;
    f.settings.Q[1] = c.band1;
    f.settings.Q[4] = Band(1000, 10, 20, 1);  // the right chain is never measured
    f.engine.DesignAllBands();
    // Every probe starts from cleared equaliser history.
    f.engine.ClearEqHistory();
    int peak = f.engine.ProbeResponse(c.frequency);
    EXPECT_GE(peak, c.low) << c.what;
    EXPECT_LE(peak, c.high) << c.what;
  }
}
