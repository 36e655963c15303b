/*
 * Builds each chain's list of running bands, with their starting input history and output slot,
 * and hands it to RunChain or RunChainPair. Also probes the left chain's response with a synthetic
 * sine for the filter display.
 */
#include "effects/equaliser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

void Equaliser::ClearHistory() { std::fill(std::begin(history), std::end(history), EqSlot {}); }

// Slot base is the chain's raw input; band k of the chain (0..2) writes slot base + k + 1
// and reads its input history from slot base + k as the block began. Returns the number
// of bands that run.
int Equaliser::PrepareChain(const SettingsRecord& settings, Channel c, const int16_t* samples, int frames, ChainStage* stages) {
  const int chain = static_cast<int>(c);
  const int base = 4 * chain;
  // The snapshot is taken before slot base is overwritten, so every band reads the history as the
  // block began.
  EqSlot start[BandsPerChain];
  std::copy(history + base, history + base + BandsPerChain, start);
  int running = 0;
  for (int k = 0; k < BandsPerChain; ++k) {
    const int band = 1 + 3 * chain + k;
    if (settings.Q[band].type == 0) continue;
    // The raw input slot is updated once, when the first running band is found; if no band runs,
    // it keeps its old value. This needs frames >= 2.
    if (running == 0) history[base] = EqSlot {samples[frames - 1], samples[frames - 2]};
    // Band k reads slot base + k whether or not the band before it runs.
    stages[running++] = ChainStage {&coefficients[band], start[k], &history[base + k + 1]};
  }
  return running;
}

void Equaliser::RunChannel(const SettingsRecord& settings, Channel c, int16_t* samples, int frames,
                           VectorLevel level) {
  ChainStage stages[BandsPerChain];
  const int running = PrepareChain(settings, c, samples, frames, stages);
  RunChain(samples, frames, stages, running, level);
}

void Equaliser::Run(const SettingsRecord& settings, DelayBuffer& block, VectorLevel level) {
  ChainStage left[BandsPerChain], right[BandsPerChain];
  int16_t* l = block.Samples(Channel::Left);
  int16_t* r = block.Samples(Channel::Right);
  // Both chains are prepared before either runs, so that RunChainPair can interleave them.
  const int leftCount = PrepareChain(settings, Channel::Left, l, EngineBlockFrames, left);
  const int rightCount = PrepareChain(settings, Channel::Right, r, EngineBlockFrames, right);
  RunChainPair(ChainRun {l, left, leftCount}, ChainRun {r, right, rightCount}, EngineBlockFrames, level);
}

int16_t Equaliser::ProbeResponse(const SettingsRecord& settings, int16_t* samples, uint16_t frequency,
                                 VectorLevel level) {
  using Real = long double;
  constexpr int ProbeFrames = 2048;
  constexpr int SettleFrames = 50;
  constexpr int LastMeasured = 1997;
  constexpr Real ProbeRate = 44100;
  constexpr Real ProbePeak = 8192;
  // Frequency 0 returns 0 and leaves samples untouched.
  if (frequency == 0) return 0;
  const Real period = ProbeRate / frequency;
  for (int n = 0; n < ProbeFrames; ++n) {
    samples[n] = static_cast<int16_t>(std::nearbyint(std::sin(n * 2 * std::numbers::pi_v<Real> / period) * ProbePeak));
  }
  // With EQ off, the peak measured is the sine's own.
  if (settings.EQ == 1) RunChannel(settings, Channel::Left, samples, ProbeFrames, level);
  int32_t peak = 0;
  // The first 50 frames are skipped while the filters settle.
  for (int n = SettleFrames; n <= LastMeasured; ++n) peak = std::max(peak, std::abs(static_cast<int32_t>(samples[n])));
  return static_cast<int16_t>(std::min(peak, 32767));
}
