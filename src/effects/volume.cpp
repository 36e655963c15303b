/*
 * Scales a channel's samples in place by percent/100, at the vector level the caller picks.
 */
#include "effects/volume.h"

namespace {

VECTOR_BODY void Scale(int16_t* samples, int count, int32_t p) {
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * p / 100);
}

}  // namespace

void ScaleByPercent(int16_t* samples, int count, uint16_t percent, VectorLevel level) {
  AtVectorLevel<Scale>(level, samples, count, static_cast<int32_t>(percent));
}
