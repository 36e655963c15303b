/*
 * Removes the centre by subtracting each channel from the other, across the chosen vector level.
 */
#include "effects/karaoke.h"

#include "effects/clamp.h"

namespace {

VECTOR_BODY void Remove(int16_t* left, int16_t* right, int count) {
  for (int i = 0; i < count; ++i) {
    // Both samples are read before either is written, so right uses the original left.
    int32_t l = left[i], r = right[i];
    left[i] = ClampSample(l - r);
    right[i] = ClampSample(r - l);
  }
}

}  // namespace

void RemoveCentre(int16_t* left, int16_t* right, int count, VectorLevel level) {
  AtVectorLevel<Remove>(level, left, right, count);
}
