/*
 * Negates one channel's samples in place at the chosen vector level.
 */
#include "effects/phase.h"

namespace {

VECTOR_BODY void Invert(int16_t* samples, int count) {
  // Negating through uint16_t wraps within 16 bits.
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(-static_cast<uint16_t>(samples[i]));
}

}  // namespace

void InvertPhase(int16_t* samples, int count, VectorLevel level) { AtVectorLevel<Invert>(level, samples, count); }
