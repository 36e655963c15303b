// Karaoke: removes what both channels share (the centre, usually the voice), in the block
// stage.
//
//   L --+--> Clamp(L - R) --> L
//        X
//   R --+--> Clamp(R - L) --> R
//
//   setting  range  default  unit
//   KA       0..1   0        on/off
//
// The differences are formed in 32 bits; the clamp keeps -32767..32767, so the right
// channel is always minus the left one.
#pragma once
#include <cstdint>

#include "host/vector_level.h"

void RemoveCentre(int16_t* left, int16_t* right, int count, VectorLevel level);
