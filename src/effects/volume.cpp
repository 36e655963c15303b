#include "effects/volume.h"

#include "host/vector_clones.h"

VECTOR_CLONES void ScaleByPercent(int16_t* samples, int count, uint16_t percent) {
  const int32_t p = percent;
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * p / 100);
}
