#include "effects/clamp.h"
#include "effects/equaliser.h"
#include "host/vector_clones.h"

namespace {

// y[n] from a band's wrapped 32-bit sum: divided by 4096 truncating toward zero, clamped.
inline uint32_t BandOutput(uint32_t sum) {
  int32_t y = static_cast<int32_t>(sum) / CoefficientScale;
  y = y < -MaxSample ? -MaxSample : y;
  y = y > MaxSample ? MaxSample : y;
  return static_cast<uint32_t>(y);
}

inline uint32_t Wide(int32_t v) { return static_cast<uint32_t>(v); }
inline uint32_t Wide(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

// b0 x[n] + b1 x[n-1] + b2 x[n-2] for each n, with x[-1] and x[-2] from the input slot.
VECTOR_CLONES void FeedForward(uint32_t* __restrict feed, const int16_t* __restrict x, int count,
                               const BandCoefficients& c, EqSlot input) {
  const uint32_t b0 = Wide(c.b0), b1 = Wide(c.b1), b2 = Wide(c.b2);
  const uint32_t x1 = Wide(input.last), x2 = Wide(input.secondLast);
  feed[0] = b0 * Wide(x[0]) + b1 * x1 + b2 * x2;
  feed[1] = b0 * Wide(x[1]) + b1 * Wide(x[0]) + b2 * x1;
  for (int n = 2; n < count; ++n) feed[n] = b0 * Wide(x[n]) + b1 * Wide(x[n - 1]) + b2 * Wide(x[n - 2]);
}

// The stages of a chain run a sample at a time, all of them in one pass, so that the
// processor overlaps their recurrences; the arithmetic is each band's own, in 32 bits that
// wrap. The first stage's feed-forward sums depend on the input alone and are formed
// beforehand, in a loop the compiler vectorises. For the first two samples each stage
// takes its input history from its own slot; from the third on, a stage's last two inputs
// are the previous stage's last two outputs.
template <int Stages>
void RunStages(int16_t* samples, int count, const ChainStage* stages) {
  uint32_t b0[Stages], b1[Stages], b2[Stages], a1[Stages], a2[Stages];
  uint32_t y1[Stages], y2[Stages];  // each stage's last two outputs
  for (int k = 0; k < Stages; ++k) {
    const BandCoefficients& c = *stages[k].coefficients;
    b0[k] = Wide(c.b0), b1[k] = Wide(c.b1), b2[k] = Wide(c.b2), a1[k] = Wide(c.a1), a2[k] = Wide(c.a2);
    y1[k] = Wide(static_cast<int16_t>(stages[k].output->last));
    y2[k] = Wide(static_cast<int16_t>(stages[k].output->secondLast));
  }
  uint32_t feed[EngineBlockFrames];
  FeedForward(feed, samples, count, *stages[0].coefficients, stages[0].input);
  // Samples 0 and 1, with each later stage's input history from its slot.
  uint32_t x1[Stages], x2[Stages];
  for (int k = 1; k < Stages; ++k) x1[k] = Wide(stages[k].input.last), x2[k] = Wide(stages[k].input.secondLast);
  for (int n = 0; n < 2; ++n) {
    uint32_t y = BandOutput(feed[n] - a1[0] * y1[0] - a2[0] * y2[0]);
    y2[0] = y1[0], y1[0] = y;
    for (int k = 1; k < Stages; ++k) {
      const uint32_t x = y;
      y = BandOutput(b0[k] * x + b1[k] * x1[k] + b2[k] * x2[k] - a1[k] * y1[k] - a2[k] * y2[k]);
      x2[k] = x1[k], x1[k] = x;
      y2[k] = y1[k], y1[k] = y;
    }
    samples[n] = static_cast<int16_t>(y);
  }
  for (int n = 2; n < count; ++n) {
    uint32_t y = BandOutput(feed[n] - a2[0] * y2[0] - a1[0] * y1[0]);
    uint32_t previous1 = y1[0], previous2 = y2[0];  // this stage's input history for the next
    y2[0] = y1[0], y1[0] = y;
    for (int k = 1; k < Stages; ++k) {
      const uint32_t sum = b1[k] * previous1 + b2[k] * previous2 - a2[k] * y2[k] + b0[k] * y - a1[k] * y1[k];
      previous1 = y1[k], previous2 = y2[k];
      y = BandOutput(sum);
      y2[k] = y1[k], y1[k] = y;
    }
    samples[n] = static_cast<int16_t>(y);
  }
  for (int k = 0; k < Stages; ++k) {
    stages[k].output->last = static_cast<int16_t>(y1[k]);
    stages[k].output->secondLast = static_cast<int16_t>(y2[k]);
  }
}

}  // namespace

void RunChain(int16_t* samples, int count, const ChainStage* stages, int stageCount) {
  if (stageCount == 0 || count < 2) return;
  // Each band sets the prefix from its output slot before it runs: the last one's stays.
  samples[-1] = static_cast<int16_t>(stages[stageCount - 1].output->last);
  samples[-2] = static_cast<int16_t>(stages[stageCount - 1].output->secondLast);
  switch (stageCount) {
    case 1: RunStages<1>(samples, count, stages); break;
    case 2: RunStages<2>(samples, count, stages); break;
    default: RunStages<3>(samples, count, stages); break;
  }
}


// --- two chains side by side -----------------------------------------------------------------
//
// A chain's bands run as a wavefront: at step s, band k of the chain works on sample s - k,
// so that every band's input was made in the step before and the bands of a chain work at
// the same time, one band in each 64-bit lane of a vector (its 32-bit value in the lane's
// low half, which is all the unsigned 32 x 32 -> 64 multiply reads). The two chains of a
// block (left and right) share nothing and run interleaved, so that one chain's work fills
// the time the other waits for its multiplies. The arithmetic is each band's own: 32-bit
// sums that wrap, the division truncating toward zero, the clamp.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define EQ_WAVEFRONT 1
#endif

#ifdef EQ_WAVEFRONT
// The wavefront's helpers are always inlined, so no 32-byte vector ever crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace {

#define EQ_WAVE_WIDE 0
namespace narrow {
#include "effects/equaliser_wave.inc"
}  // namespace narrow
#undef EQ_WAVE_WIDE

#pragma GCC push_options
#pragma GCC target("avx2")
#define EQ_WAVE_WIDE 1
namespace wide {
#include "effects/equaliser_wave.inc"
}  // namespace wide
#undef EQ_WAVE_WIDE
#pragma GCC pop_options

}  // namespace
#endif

void RunChainPair(const ChainRun& left, const ChainRun& right, int count, bool baselineVectors) {
#ifdef EQ_WAVEFRONT
  if (left.stageCount > 0 && right.stageCount > 0 && count >= BandsPerChain) {
    for (const ChainRun* run : {&left, &right}) {
      const ChainStage& last = run->stages[run->stageCount - 1];
      run->samples[-1] = static_cast<int16_t>(last.output->last);
      run->samples[-2] = static_cast<int16_t>(last.output->secondLast);
    }
    static const bool hasWideVectors = __builtin_cpu_supports("avx2");
    if (hasWideVectors && !baselineVectors) {
      wide::RunChainsSideBySide(left, right, count);
    } else {
      narrow::RunChainsSideBySide(left, right, count);
    }
    return;
  }
#else
  (void)baselineVectors;
#endif
  RunChain(left.samples, count, left.stages, left.stageCount);
  RunChain(right.samples, count, right.stages, right.stageCount);
}
