// The six-band equaliser, the last step of the block stage: three second-order bands in
// series per channel, each designed by the pre-warped bilinear transform of an analog
// prototype and run in 32-bit fixed point with 12 fractional bits.
//
//   left:   x --band 1--band 2--band 3--> y        (a band of type 0 is skipped)
//   right:  x --band 4--band 5--band 6--> y
//   band:   y[n] = Clamp((b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / 4096)
//           sums wrap in 32 bits, the division truncates toward zero
//
//   setting   range       default                unit
//   EQ        0..1        0                      on/off
//   Qn.freq   20..20000   12000, 200, 2000       Hz, designed at most at FS / 2
//   Qn.qt     8..500      20                     quality x 10
//   Qn.k0     -40..+20    -28, -40, -40          dB (held + 40)
//   Qn.type   0..4        0                      off, peaking, band-pass, low-pass, high-pass
//
// FS is the track's sample rate. Each band carries its last two inputs and outputs from
// block to block in the history slots; which slot feeds which band follows the chain's
// order even when a configuration switches off a band in the middle of a chain.
#pragma once
#include <cstdint>

#include "config/settings.h"
#include "effects/engine.h"

constexpr int CoefficientScale = 4096;  // 12 fractional bits
constexpr int BandsPerChain = 3;

BandCoefficients DesignBandCoefficients(const EqBand& band, uint32_t fs);

// One band of a chain run over a channel: its design, the input history it starts from,
// and the slot that takes its last two outputs (and gives its first output history).
struct ChainStage {
  const BandCoefficients* coefficients;
  EqSlot input;
  EqSlot* output;
};

// Runs the stages in order over samples[0..count-1] in place (count up to one block);
// samples[-2] and samples[-1] are the history prefix, which each stage sets from its
// output slot before it runs.
void RunChain(int16_t* samples, int count, const ChainStage* stages, int stageCount);

// A chain over one channel's samples: what RunChain takes.
struct ChainRun {
  int16_t* samples;
  const ChainStage* stages;
  int stageCount;
};
// Two chains over count samples each, with the same result as RunChain on each: the left
// and right channels of a block, which share nothing, side by side for speed.
// baselineVectors runs the build for the oldest x86-64 vector unit whatever the processor
// offers (both builds give the same result; the tests check each).
void RunChainPair(const ChainRun& left, const ChainRun& right, int count, bool baselineVectors = false);
