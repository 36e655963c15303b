// The ring of delay buffers the engine works in: each block of a track is loaded into the
// next buffer around the ring, processed there in place, and read from there by the
// output stage (its own buffer, the flanger's look back into the one before, the echo
// taps' reach up to the whole ring back).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "config/settings.h"

constexpr int EngineBlockFrames = 8192;
constexpr uint32_t EngineBlockBytes = 4 * EngineBlockFrames;  // 16-bit stereo
constexpr int HistoryFrames = 2;                               // frames -2 and -1

enum class Channel : uint8_t { Left = 0, Right = 1 };

// One buffer of the ring, stored channel by channel so that each channel's work runs over
// contiguous samples: each channel's two history samples (frames -2 and -1, written and
// read only by the equaliser) stand directly before its 8192 samples.
struct DelayBuffer {
  int16_t left[HistoryFrames + EngineBlockFrames];
  int16_t right[HistoryFrames + EngineBlockFrames];

  int16_t* Samples(Channel c) { return (c == Channel::Left ? left : right) + HistoryFrames; }
  const int16_t* Samples(Channel c) const { return (c == Channel::Left ? left : right) + HistoryFrames; }
};
static_assert(sizeof(DelayBuffer) == 32776);

// Buffers 1..Count(), in memory the engine's owner reserved.
class DelayRing {
 public:
  DelayRing(DelayBuffer* const* buffers, int count) : count(std::clamp(count, 1, MaxDelayBuffers)) {
    std::copy(buffers, buffers + this->count, this->buffers);
  }

  int Count() const { return count; }
  DelayBuffer& Buffer(int b) { return *buffers[b - 1]; }
  const DelayBuffer& Buffer(int b) const { return *buffers[b - 1]; }
  int Previous(int b) const { return b == 1 ? count : b - 1; }
  int Following(int b) const { return b == count ? 1 : b + 1; }

 private:
  DelayBuffer* buffers[MaxDelayBuffers];
  int count;
};
