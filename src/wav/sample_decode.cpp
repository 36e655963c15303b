/*
 * Turns raw frames of the four track kinds into separate 16-bit left and right arrays.
 * EncodedBytes and SilenceByte let a caller size a raw buffer and pre-fill it. DecodeFrames passes
 * the work to the build of Decode for the given vector level. In that body, 16-bit stereo is split
 * sixteen frames at a time with vector shuffles, and the other kinds are decoded one frame at a
 * time.
 */
#include "wav/sample_decode.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "samples are little-endian, like the host");

// Sixteen 16-bit lanes in 32 bytes, so two of these hold the 32 interleaved samples of sixteen
// stereo frames.
typedef int16_t Samples16 __attribute__((vector_size(32)));

// An unsigned 8-bit sample, 128 as zero, moved to the high byte.
inline int16_t Sample8(uint8_t byte) { return static_cast<int16_t>((byte ^ 0x80) << 8); }

}  // namespace

// Frame sizes are 4 bytes for 16-bit stereo, 2 for 16-bit mono or 8-bit stereo, and 1 for 8-bit
// mono. A block of 441 16-bit stereo frames therefore takes 1764 bytes.
size_t EncodedBytes(WavKind kind, int frames) {
  const size_t n = static_cast<size_t>(frames);
  switch (kind) {
    case WavKind::Stereo16: return 4 * n;
    case WavKind::Mono16:
    case WavKind::Stereo8: return 2 * n;
    default: return n;  // Mono8
  }
}

uint8_t SilenceByte(WavKind kind) { return kind == WavKind::Stereo8 || kind == WavKind::Mono8 ? 0x80 : 0; }

// DecodeFrames' body, built for each vector level.
static VECTOR_BODY void Decode(WavKind kind, const uint8_t* raw, int frames, int16_t* left, int16_t* right) {
  switch (kind) {
    case WavKind::Stereo16: {
      // Sixteen frames at a time, split into their channels in vector registers.
      constexpr int Run = 16;
      int i = 0;
      for (; i + Run <= frames; i += Run) {
        Samples16 low, high;
        std::memcpy(&low, raw + 4 * i, sizeof low);
        std::memcpy(&high, raw + 4 * i + sizeof low, sizeof high);
        // The even lanes of the 32 interleaved samples are the left ones, and indices 16..31 name
        // high's lanes. The next line takes the odd lanes for the right channel.
        const Samples16 l = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const Samples16 r = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        std::memcpy(left + i, &l, sizeof l);
        std::memcpy(right + i, &r, sizeof r);
      }
      // Handles the 0..15 frames past the last whole run: 441 frames are 27 runs of 16, which
      // leaves 9.
      for (; i < frames; ++i) {
        int16_t pair[2];
        std::memcpy(pair, raw + 4 * i, sizeof pair);
        left[i] = pair[0];
        right[i] = pair[1];
      }
      break;
    }
    case WavKind::Mono16:
      // Each mono sample serves both channels, so the same bytes are copied into both arrays.
      std::memcpy(left, raw, 2 * static_cast<size_t>(frames));
      std::memcpy(right, raw, 2 * static_cast<size_t>(frames));
      break;
    case WavKind::Stereo8:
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

void DecodeFrames(WavKind kind, const uint8_t* raw, int frames, int16_t* left, int16_t* right, VectorLevel level) {
  AtVectorLevel<Decode>(level, kind, raw, frames, left, right);
}
