#include "wav/sample_decode.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "samples are little-endian, like the host");

// An unsigned 8-bit sample, 128 as zero, moved to the high byte.
inline int16_t Sample8(uint8_t byte) { return static_cast<int16_t>((byte ^ 0x80) << 8); }

}  // namespace

size_t EncodedBytes(WavKind kind, int frames) {
  const size_t n = static_cast<size_t>(frames);
  switch (kind) {
    case Stereo16: return 4 * n;
    case Mono16:
    case Stereo8: return 2 * n;
    default: return n;  // Mono8
  }
}

uint8_t SilenceByte(WavKind kind) { return kind == Stereo8 || kind == Mono8 ? 0x80 : 0; }

void DecodeFrames(WavKind kind, const uint8_t* raw, int frames, int16_t* left, int16_t* right) {
  switch (kind) {
    case Stereo16:
      for (int i = 0; i < frames; ++i) {
        int16_t pair[2];
        std::memcpy(pair, raw + 4 * i, sizeof pair);
        left[i] = pair[0];
        right[i] = pair[1];
      }
      break;
    case Mono16:
      std::memcpy(left, raw, 2 * static_cast<size_t>(frames));
      std::memcpy(right, raw, 2 * static_cast<size_t>(frames));
      break;
    case Stereo8:
      for (int i = 0; i < frames; ++i) {
        left[i] = Sample8(raw[2 * i]);
        right[i] = Sample8(raw[2 * i + 1]);
      }
      break;
    default:  // Mono8
      for (int i = 0; i < frames; ++i) left[i] = right[i] = Sample8(raw[i]);
      break;
  }
}
