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
#include "effects/ring.h"
#include "host/vector_level.h"

constexpr int CoefficientScale = 4096;  // 12 fractional bits
constexpr int BandsPerChain = 3;

// One band's design: real coefficients times 4096.
struct BandCoefficients {
  int32_t b0 = 0, b1 = 0, b2 = 0, a2 = 0, a1 = 0;
};

// What carries the equaliser across blocks: per slot the last and second-to-last sample
// that left one stage of a chain. Slot 0 raw left input, 1..3 bands 1..3 out; slot 4 raw
// right input, 5..7 bands 4..6 out.
struct EqSlot {
  int32_t last = 0, secondLast = 0;
};
constexpr int EqSlotCount = 8;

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
void RunChain(int16_t* samples, int count, const ChainStage* stages, int stageCount, VectorLevel level);

// A chain over one channel's samples: what RunChain takes.
struct ChainRun {
  int16_t* samples;
  const ChainStage* stages;
  int stageCount;
};
// Two chains over count samples each, with the same result as RunChain on each: the left
// and right channels of a block, which share nothing, side by side for speed.
void RunChainPair(const ChainRun& left, const ChainRun& right, int count, VectorLevel level);

// The equaliser of one engine: the bands' designs, redone by Design when a band's settings
// or the design rate change, and the history that carries both chains across blocks.
class Equaliser {
 public:
  // Band 1..6 from its Q setting for rate fs; a band of type 0 keeps its last design.
  void Design(const SettingsRecord& settings, int band, uint32_t fs);
  void ClearHistory();
  // Both chains over a block, in place.
  void Run(const SettingsRecord& settings, DelayBuffer& block, VectorLevel level);
  // One channel's chain over samples[0..frames-1], in place (the filter display's probe).
  void RunChannel(const SettingsRecord& settings, Channel c, int16_t* samples, int frames, VectorLevel level);
  // Peak absolute output of the left chain for a sine of peak 8192 at f Hz (at 44100 Hz),
  // measured in samples[0..2047], whose contents are lost.
  int16_t ProbeResponse(const SettingsRecord& settings, int16_t* samples, uint16_t frequency, VectorLevel level);

  const BandCoefficients& Coefficients(int band) const { return coefficients[band]; }
  const EqSlot& Slot(int slot) const { return history[slot]; }

 private:
  // The chain's running bands with their history, into stages; returns how many run.
  int PrepareChain(const SettingsRecord& settings, Channel c, const int16_t* samples, int frames,
                   ChainStage* stages);

  BandCoefficients coefficients[EqBandCount + 1];  // [1..6]
  EqSlot history[EqSlotCount];
};
