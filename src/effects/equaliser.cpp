#include "effects/equaliser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "effects/clamp.h"

namespace {

using Real = long double;

int32_t Fixed(Real v) { return static_cast<int32_t>(std::nearbyint(v * CoefficientScale)); }

// One band over samples[0..count-1], in place. The sums wrap in 32 bits as the fixed-point
// arithmetic always did; y[n-1] and y[n-2] are this band's own outputs, carried in
// registers (they are the values the band writes into frames n-1 and n-2).
void FilterBand(int16_t* samples, int count, const BandCoefficients& c, EqSlot input, EqSlot& output) {
  const uint32_t b0 = static_cast<uint32_t>(c.b0), b1 = static_cast<uint32_t>(c.b1);
  const uint32_t b2 = static_cast<uint32_t>(c.b2), a1 = static_cast<uint32_t>(c.a1);
  const uint32_t a2 = static_cast<uint32_t>(c.a2);
  uint32_t x1 = static_cast<uint32_t>(input.last), x2 = static_cast<uint32_t>(input.secondLast);
  uint32_t y1 = static_cast<uint32_t>(static_cast<int16_t>(output.last));
  uint32_t y2 = static_cast<uint32_t>(static_cast<int16_t>(output.secondLast));
  for (int n = 0; n < count; ++n) {
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(samples[n]));
    const int32_t acc = static_cast<int32_t>(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
    const int16_t y = ClampSample(acc / CoefficientScale);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = static_cast<uint32_t>(static_cast<int32_t>(y));
    samples[n] = y;
  }
  output.last = samples[count - 1];
  output.secondLast = samples[count - 2];
}

}  // namespace

BandCoefficients DesignBandCoefficients(const EqBand& band, uint32_t fs) {
  Real p0 = 0, p2 = 0;
  switch (band.type) {
    case 1: p0 = 1; p2 = 1; break;  // peaking
    case 2: break;                  // band-pass
    case 3: p0 = 1; break;          // low-pass
    case 4: p2 = 1; break;          // high-pass
    default: return {};
  }
  const Real half = static_cast<Real>(fs) / 2;
  const Real f = std::min<Real>(band.freq, half);
  const Real q = static_cast<Real>(band.qt) / 10;
  const Real g = std::pow(Real(10), (static_cast<Real>(band.k0) - K0Offset) / 20);
  // A cut puts the gain into the denominator, so that boost and cut mirror each other.
  Real r1, d1;
  if (g >= 1) {
    r1 = g / q;
    d1 = 1 / q;
  } else {
    r1 = 1 / q;
    d1 = (1 / g) / q;
  }
  const Real angle = std::numbers::pi_v<Real> * f / fs;
  const Real c = std::cos(angle) / std::sin(angle);
  const Real c2 = c * c;
  const Real a0 = 1 + d1 * c + c2;
  BandCoefficients out;
  out.b0 = Fixed((p0 + r1 * c + p2 * c2) / a0);
  out.b1 = Fixed(2 * (p0 - p2 * c2) / a0);
  out.b2 = Fixed((p0 - r1 * c + p2 * c2) / a0);
  out.a2 = Fixed((1 - d1 * c + c2) / a0);
  out.a1 = Fixed(2 * (1 - c2) / a0);
  return out;
}

void RunChain(int16_t* samples, int count, const ChainStage* stages, int stageCount) {
  for (int i = 0; i < stageCount; ++i) {
    const ChainStage& s = stages[i];
    samples[-1] = static_cast<int16_t>(s.output->last);
    samples[-2] = static_cast<int16_t>(s.output->secondLast);
    FilterBand(samples, count, *s.coefficients, s.input, *s.output);
  }
}

// --- the engine's equaliser ----------------------------------------------------------------

void EffectsEngine::DesignBand(int band) {
  if (band < 1 || band > EqBandCount || settings.Q[band].type == 0) return;
  if (designRate == 0) return;
  coefficients[band] = DesignBandCoefficients(settings.Q[band], designRate);
}

void EffectsEngine::DesignAllBands() {
  for (int band = 1; band <= EqBandCount; ++band) DesignBand(band);
}

void EffectsEngine::ClearEqHistory() { std::fill(std::begin(eqHistory), std::end(eqHistory), EqSlot {}); }

void EffectsEngine::EqualiseChannel(Channel c) {
  if (settings.EQ != 1) return;
  EqualiseSamples(c, Buffer(current).Samples(c), EngineBlockFrames);
}

// Slot base is the chain's raw input; band k of the chain (0..2) writes slot base + k + 1
// and reads its input history from slot base + k as the block began.
void EffectsEngine::EqualiseSamples(Channel c, int16_t* samples, int frames) {
  const int chain = static_cast<int>(c);
  const int base = 4 * chain;
  EqSlot start[4];
  std::copy(eqHistory + base, eqHistory + base + 4, start);
  ChainStage stages[BandsPerChain];
  int running = 0;
  for (int k = 0; k < BandsPerChain; ++k) {
    const int band = 1 + 3 * chain + k;
    if (settings.Q[band].type == 0) continue;
    if (running == 0) eqHistory[base] = EqSlot {samples[frames - 1], samples[frames - 2]};
    stages[running++] = ChainStage {&coefficients[band], start[k], &eqHistory[base + k + 1]};
  }
  RunChain(samples, frames, stages, running);
}

int16_t EffectsEngine::ProbeResponse(uint16_t frequency) {
  constexpr int ProbeFrames = 2048;
  constexpr int SettleFrames = 50;
  constexpr int LastMeasured = 1997;
  constexpr Real ProbeRate = 44100;
  constexpr Real ProbePeak = 8192;
  int16_t* samples = Buffer(nextBuffer).Samples(Channel::Left);
  if (frequency == 0) return 0;
  const Real period = ProbeRate / frequency;
  for (int n = 0; n < ProbeFrames; ++n) {
    samples[n] = static_cast<int16_t>(std::nearbyint(std::sin(n * 2 * std::numbers::pi_v<Real> / period) * ProbePeak));
  }
  if (settings.EQ == 1) EqualiseSamples(Channel::Left, samples, ProbeFrames);
  int32_t peak = 0;
  for (int n = SettleFrames; n <= LastMeasured; ++n) peak = std::max(peak, std::abs(static_cast<int32_t>(samples[n])));
  return static_cast<int16_t>(std::min(peak, 32767));
}
