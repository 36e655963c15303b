#include "effects/phase.h"

#include "host/vector_clones.h"

VECTOR_CLONES void InvertPhase(int16_t* samples, int count) {
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(-static_cast<uint16_t>(samples[i]));
}
