// Multi-tap echo, the second step of the output stage: a feed-forward delay whose taps
// read the ring (the block-stage output, before flanger and echo), never their own output,
// so there is no feedback.
//
//   x ---------------------------------------------+--> Clamp --> out
//   ring --tap 1: del ms back--(s * vol) div 100---+
//        --tap 2: ...                              +
//        --tap 3: ...                              +
//
//   setting  range                   default       unit
//   EC       0..1                    0             on/off (the taps are placed either way)
//   E1..E3   del 0..(N - 1) * 186    100, 50, 0    ms, left taps; 0 switches a tap off
//            vol 0..100              100, 50, 0    percent
//   E4..E6   the same for the right channel
//
// A tap is placed anew at each block, del x 44 frames (whatever the track's rate) before
// the block's frame 0, and steps one frame per output sample across the ring's buffers; a
// del longer than the ring wraps around it into newer audio.
#pragma once
#include <cstdint>

#include "config/settings.h"
#include "effects/ring.h"
#include "host/vector_level.h"

constexpr int EchoFramesPerMs = 44;
constexpr int TapsPerChannel = 3;

// The active taps of a channel over a run of samples, each reading from its place on.
struct EchoRun {
  int count = 0;  // 0..3
  const int16_t* samples[TapsPerChannel] = {};
  int32_t vol[TapsPerChannel] = {};
};

// out[i] = Clamp(dry[i] + the sum over the taps of (tap[i] * vol) div 100), in 32 bits.
void MixEchoRun(int16_t* out, const int16_t* dry, const EchoRun& taps, int count, VectorLevel level);

// Where a tap reads in the ring.
struct TapPosition {
  int buffer = 1;       // 1..count
  int frame = 0;        // 0..8191
  bool placed = false;  // located for this block
};

// The six taps of one block: placed when the block is loaded (they need no sample), then
// stepped by the output stage as it mixes the block's samples.
class EchoTaps {
 public:
  // Places tap 1..6 for the block in buffer `current`: del x 44 frames before its frame 0.
  void Locate(const SettingsRecord& settings, const DelayRing& ring, int current, int tap);
  // Every tap with a delay, whether the echo is on or off, so that switching it on takes
  // effect at once.
  void Place(const SettingsRecord& settings, const DelayRing& ring, int current);
  // out = the dry samples with the channel's active taps added, clamped; steps the taps.
  void Mix(const SettingsRecord& settings, const DelayRing& ring, Channel c, const int16_t* dry, int16_t* out,
           int frames, VectorLevel level);

 private:
  TapPosition taps[2][TapsPerChannel];  // E1..E3 (left), E4..E6 (right)
};

// How many buffers back from a block's own the echo taps read (0 when the echo is off), or
// -1 when a tap reaches around the ring into the buffer after it.
int EchoReachBlocks(const SettingsRecord& settings, const DelayRing& ring);
