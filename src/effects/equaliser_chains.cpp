#include <cstring>

#include "effects/clamp.h"
#include "effects/equaliser.h"
#include "host/vector_level.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define EQ_WAVEFRONT 1
#endif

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
VECTOR_BODY void FeedForward(uint32_t* __restrict feed, const int16_t* __restrict x, int count,
                             const BandCoefficients* coefficients, EqSlot input) {
  const BandCoefficients& c = *coefficients;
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
void RunStages(int16_t* samples, int count, const ChainStage* stages, VectorLevel level) {
  uint32_t b0[Stages], b1[Stages], b2[Stages], a1[Stages], a2[Stages];
  uint32_t y1[Stages], y2[Stages];  // each stage's last two outputs
  for (int k = 0; k < Stages; ++k) {
    const BandCoefficients& c = *stages[k].coefficients;
    b0[k] = Wide(c.b0), b1[k] = Wide(c.b1), b2[k] = Wide(c.b2), a1[k] = Wide(c.a1), a2[k] = Wide(c.a2);
    y1[k] = Wide(static_cast<int16_t>(stages[k].output->last));
    y2[k] = Wide(static_cast<int16_t>(stages[k].output->secondLast));
  }
  uint32_t feed[EngineBlockFrames];
  AtVectorLevel<FeedForward>(level, feed, const_cast<const int16_t*>(samples), count, stages[0].coefficients,
                             stages[0].input);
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

void RunChain(int16_t* samples, int count, const ChainStage* stages, int stageCount, VectorLevel level) {
  if (stageCount == 0 || count < 2) return;
  // Each band sets the prefix from its output slot before it runs: the last one's stays.
  samples[-1] = static_cast<int16_t>(stages[stageCount - 1].output->last);
  samples[-2] = static_cast<int16_t>(stages[stageCount - 1].output->secondLast);
  switch (stageCount) {
    case 1: RunStages<1>(samples, count, stages, level); break;
    case 2: RunStages<2>(samples, count, stages, level); break;
    default: RunStages<3>(samples, count, stages, level); break;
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

#ifdef EQ_WAVEFRONT
// The 32-byte vectors below never cross a call: the helpers are inlined into the one body
// that AtVectorLevel builds per level, and none takes or returns a vector by value.
namespace {

typedef uint32_t Lanes __attribute__((vector_size(32)));    // lane k: elements 2k (value), 2k + 1
typedef int32_t SignedLanes __attribute__((vector_size(32)));

struct Wave {
  Lanes b0, b1, b2, a1, a2;  // the bands' coefficients
  Lanes in0, in1, in2;        // each band's input now, one and two samples ago
  Lanes out1, out2;           // each band's last two outputs
  SignedLanes last;           // element 0: the chain's last band, whose output is the chain's
  int stages;
  int16_t* samples;
  const ChainStage* chain;
};

VECTOR_BODY void SetLanes(Lanes& v, const ChainStage* chain, int stages, uint32_t (*pick)(const ChainStage&)) {
  v = Lanes {};
  for (int k = 0; k < stages; ++k) v[2 * k] = pick(chain[k]);
}

VECTOR_BODY void StartWave(Wave& w, const ChainStage* chain, int stages, int16_t* samples) {
  w.stages = stages;
  w.samples = samples;
  w.chain = chain;
  SetLanes(w.b0, chain, stages, [](const ChainStage& s) { return Wide(s.coefficients->b0); });
  SetLanes(w.b1, chain, stages, [](const ChainStage& s) { return Wide(s.coefficients->b1); });
  SetLanes(w.b2, chain, stages, [](const ChainStage& s) { return Wide(s.coefficients->b2); });
  SetLanes(w.a1, chain, stages, [](const ChainStage& s) { return Wide(s.coefficients->a1); });
  SetLanes(w.a2, chain, stages, [](const ChainStage& s) { return Wide(s.coefficients->a2); });
  w.in0 = Lanes {Wide(samples[0]), 0, 0, 0, 0, 0, 0, 0};
  w.last = SignedLanes {} + 2 * (stages - 1);
  SetLanes(w.in1, chain, stages, [](const ChainStage& s) { return Wide(s.input.last); });
  SetLanes(w.in2, chain, stages, [](const ChainStage& s) { return Wide(s.input.secondLast); });
  SetLanes(w.out1, chain, stages, [](const ChainStage& s) { return Wide(static_cast<int16_t>(s.output->last)); });
  SetLanes(w.out2, chain, stages, [](const ChainStage& s) { return Wide(static_cast<int16_t>(s.output->secondLast)); });
}

VECTOR_BODY void EndWave(const Wave& w) {
  for (int k = 0; k < w.stages; ++k) {
    w.chain[k].output->last = static_cast<int16_t>(w.out1[2 * k]);
    w.chain[k].output->secondLast = static_cast<int16_t>(w.out2[2 * k]);
  }
}

// Lanes whose band works on a sample of this block at step s: 0 <= s - k < count.
VECTOR_BODY void SetActive(Lanes& m, int s, int count) {
  m = Lanes {};
  for (int k = 0; k < BandsPerChain; ++k) {
    uint32_t on = s - k >= 0 && s - k < count ? ~0u : 0u;
    m[2 * k] = on, m[2 * k + 1] = on;
  }
}

// The two operations whose best form differs by level: each lane's low-half product (the
// unsigned 32 x 32 -> 64 multiply), and each lane's sum divided by 4096, truncating toward
// zero, and clamped to -32767..32767.
struct BaselineWaveOps {
  static VECTOR_BODY void Mul(Lanes& product, const Lanes& x, const Lanes& y) {
    __m128i p[2];
    for (int h = 0; h < 2; ++h) {
      __m128i a, b;
      std::memcpy(&a, reinterpret_cast<const char*>(&x) + 16 * h, sizeof a);
      std::memcpy(&b, reinterpret_cast<const char*>(&y) + 16 * h, sizeof b);
      p[h] = _mm_mul_epu32(a, b);
    }
    std::memcpy(&product, p, sizeof product);
  }
  static VECTOR_BODY void Shrink(SignedLanes& y, const SignedLanes& sum) {
    const SignedLanes high = SignedLanes {} + MaxSample;
    const SignedLanes low = -high;
    y = (sum + ((sum >> 31) & (CoefficientScale - 1))) >> 12;
    y = y < low ? low : y;
    y = y > high ? high : y;
  }
};

struct WideWaveOps {
  VECTOR_WIDE_TARGET static inline void Mul(Lanes& product, const Lanes& x, const Lanes& y) {
    product = reinterpret_cast<Lanes>(_mm256_mul_epu32(reinterpret_cast<__m256i>(x), reinterpret_cast<__m256i>(y)));
  }
  // As magnitude and sign, which is shorter: the magnitude shifted and held to 32767
  // (|-2^31| reads as 2^31 unsigned and is held too), then given the sum's sign back.
  VECTOR_WIDE_TARGET static inline void Shrink(SignedLanes& y, const SignedLanes& sum) {
    const __m256i s = reinterpret_cast<__m256i>(sum);
    const __m256i magnitude = _mm256_srli_epi32(_mm256_abs_epi32(s), 12);
    const __m256i held = _mm256_min_epu32(magnitude, _mm256_set1_epi32(MaxSample));
    y = reinterpret_cast<SignedLanes>(_mm256_sign_epi32(held, s));
  }
};

// The chain's output in this step: element last[0] of out.
VECTOR_BODY int16_t ChainOutput(const Lanes& out, const SignedLanes& last) {
#if defined(__clang__)
  return static_cast<int16_t>(out[last[0]]);
#else
  return static_cast<int16_t>(__builtin_shuffle(out, last)[0]);  // a permute, no trip through memory
#endif
}

// One step of a chain's wavefront.
template <class Ops, bool Edge>
VECTOR_BODY void Step(Wave& w, int s, int count) {
  Lanes p1, p2, p3, p4, p5;
  Ops::Mul(p1, w.b1, w.in1), Ops::Mul(p2, w.b2, w.in2), Ops::Mul(p3, w.a2, w.out2);
  Ops::Mul(p4, w.b0, w.in0), Ops::Mul(p5, w.a1, w.out1);
  const Lanes older = p1 + p2 - p3;
  const SignedLanes sum = reinterpret_cast<SignedLanes>(older + p4 - p5);
  SignedLanes y;
  Ops::Shrink(y, sum);
  const Lanes out = reinterpret_cast<Lanes>(y);
  if (Edge) {
    Lanes on;
    SetActive(on, s, count);
    w.in2 = (w.in1 & on) | (w.in2 & ~on);
    w.in1 = (w.in0 & on) | (w.in1 & ~on);
    w.out2 = (w.out1 & on) | (w.out2 & ~on);
    w.out1 = (out & on) | (w.out1 & ~on);
  } else {
    w.in2 = w.in1, w.in1 = w.in0;
    w.out2 = w.out1, w.out1 = out;
  }
  // Each band's output is the next band's input at the next step, the first band's the
  // chain's next sample (read before any output can be written over it).
  const Lanes next = {!Edge || s + 1 < count ? Wide(w.samples[s + 1]) : 0, 0, 0, 0, 0, 0, 0, 0};
  w.in0 = __builtin_shufflevector(out, next, 8, 9, 0, 1, 2, 3, 4, 5);
  const int j = s - (w.stages - 1);
  if (!Edge || (j >= 0 && j < count)) w.samples[j] = ChainOutput(out, w.last);
}

// Both chains over steps 0 .. count + stages - 2: the first and last steps of a chain,
// where some of its bands are not yet or no longer in this block, keep those bands as
// they stand (and the last step reads no sample beyond the block).
template <class Ops>
VECTOR_BODY void RunWaves(Wave& first, Wave& second, int count) {
  // Local copies the compiler keeps in registers.
  Wave a = first, b = second;
  const int most = a.stages > b.stages ? a.stages : b.stages;
  int s = 0;
  for (; s < most - 1; ++s) {
    Step<Ops, true>(a, s, count);
    Step<Ops, true>(b, s, count);
  }
  for (; s < count - 1; ++s) {
    Step<Ops, false>(a, s, count);
    Step<Ops, false>(b, s, count);
  }
  for (; s < count + most - 1; ++s) {
    if (s < count + a.stages - 1) Step<Ops, true>(a, s, count);
    if (s < count + b.stages - 1) Step<Ops, true>(b, s, count);
  }
  first = a, second = b;
}


// Runs a and b over their count samples, then leaves each band's last outputs in its slot.
template <class Ops>
VECTOR_BODY void RunChainsSideBySide(const ChainRun* left, const ChainRun* right, int count) {
  Wave a, b;
  StartWave(a, left->stages, left->stageCount, left->samples);
  StartWave(b, right->stages, right->stageCount, right->samples);
  RunWaves<Ops>(a, b, count);
  EndWave(a);
  EndWave(b);
}

}  // namespace

#endif

void RunChainPair(const ChainRun& left, const ChainRun& right, int count, VectorLevel level) {
#ifdef EQ_WAVEFRONT
  if (left.stageCount > 0 && right.stageCount > 0 && count >= BandsPerChain) {
    for (const ChainRun* run : {&left, &right}) {
      const ChainStage& last = run->stages[run->stageCount - 1];
      run->samples[-1] = static_cast<int16_t>(last.output->last);
      run->samples[-2] = static_cast<int16_t>(last.output->secondLast);
    }
    AtVectorLevel<RunChainsSideBySide<BaselineWaveOps>, RunChainsSideBySide<WideWaveOps>>(level, &left, &right, count);
    return;
  }
#endif
  RunChain(left.samples, count, left.stages, left.stageCount, level);
  RunChain(right.samples, count, right.stages, right.stageCount, level);
}
