/*
 * Turns one equaliser band's settings into fixed-point biquad coefficients. The tenths-valued Q
 * and the offset gain code become a linear gain, and the cotangent of pi f / fs sets the filter's
 * shape. The type picks the numerator terms and any other type yields default coefficients. Design
 * stores the result for bands 1..EqBandCount, and skips unused bands and a zero rate.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/equaliser.h"

namespace {

using Real = long double;

int32_t Fixed(Real v) { return static_cast<int32_t>(std::nearbyint(v * CoefficientScale)); }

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
  // Capped at the Nyquist frequency, where the cotangent is 0 and a0 is 1.
  const Real f = std::min<Real>(band.freq, half);
  const Real q = static_cast<Real>(band.qt) / 10;
  // k0 is dB above K0Offset, so k0 - K0Offset = 20 gives g = 10.
  const Real g = std::pow(Real(10), (static_cast<Real>(band.k0) - K0Offset) / 20);
  // A cut puts the gain into the denominator, so that boost and cut mirror each other.
  Real r1, d1;
  // With q = 1, a boost of g = 10 gives r1 = 10 and d1 = 1, and a cut of g = 0.1 gives r1 = 1 and
  // d1 = 10.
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

void Equaliser::Design(const SettingsRecord& settings, int band, uint32_t fs) {
  if (band < 1 || band > EqBandCount || settings.Q[band].type == 0) return;
  if (fs == 0) return;
  coefficients[band] = DesignBandCoefficients(settings.Q[band], fs);
}

