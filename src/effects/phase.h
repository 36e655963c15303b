// Phase invert: a channel negated, in the block stage.
//
//   sample --(-x, 16-bit two's complement)--> sample
//
//   setting  range  default  unit
//   LP       0..1   0        left channel inverted
//   RP       0..1   0        right channel inverted
//
// -32768 has no positive twin in 16 bits and stays -32768.
#pragma once
#include <cstdint>

#include "host/vector_level.h"

void InvertPhase(int16_t* samples, int count, VectorLevel level);
