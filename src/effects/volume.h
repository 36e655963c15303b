// Digital volume: each channel scaled by a percentage, in the block stage.
//
//   sample --(x * percent) div 100--> sample       (DL on the left, DR on the right)
//
//   setting  range   default  unit
//   DL       0..100  100      percent of the left channel
//   DR       0..100  100      percent of the right channel
//
// 100 leaves the samples untouched and skips the pass; with percent <= 100 the result
// always fits 16 bits. div truncates toward zero.
#pragma once
#include <cstdint>

#include "host/vector_level.h"

void ScaleByPercent(int16_t* samples, int count, uint16_t percent, VectorLevel level);
