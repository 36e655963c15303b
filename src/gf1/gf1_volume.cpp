#include <algorithm>

#include "gf1/gf1.h"

namespace {

// Index 1 is the quietest sound, 0x700; from there each doubling of the index adds one to the
// exponent, and the mantissa climbs linearly within the octave, so the index is a linear volume.
constexpr std::array<uint16_t, 512> MakeVolumeTable() {
  std::array<uint16_t, 512> table {};
  table[1] = 0x700;
  for (int v = 2; v < 512; ++v) {
    int k = 0;
    while ((2 << k) < v) ++k;  // 2^k < v <= 2^(k+1)
    int mantissa = std::min(255, (v - (1 << k)) * (1 << (8 - k)));
    table[v] = static_cast<uint16_t>((7 + k) << 8 | mantissa);
  }
  return table;
}

}  // namespace

constexpr std::array<uint16_t, 512> Gf1VolumeTable = MakeVolumeTable();
