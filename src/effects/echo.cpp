/*
 * Mixes a channel's echo taps into its dry samples and keeps track of where each tap reads in the
 * delay ring. Place (through Locate) sets every tap a fixed distance before the block's frame 0.
 * Mix then walks the active taps forward across the ring buffers in runs and hands each run to
 * MixEchoRun, which picks the body for the vector level. Place must run for a block before its
 * Mix, since Mix skips unplaced taps. EchoReachBlocks tells how many buffers back the taps read.
 */
#include "effects/echo.h"

#include <algorithm>

#include "effects/clamp.h"

namespace {

// Unused tap pointers and volumes are loaded but never read by the loop chosen. Each term is
// divided by 100 on its own, truncating toward zero: a tap sample of -151 at vol 50 gives -7550 /
// 100 = -75.
VECTOR_BODY void Mix(int16_t* __restrict out, const int16_t* __restrict dry, const EchoRun* run, int count) {
  const EchoRun& taps = *run;
  const int16_t* __restrict t0 = taps.samples[0];
  const int16_t* __restrict t1 = taps.samples[1];
  const int16_t* __restrict t2 = taps.samples[2];
  const int32_t v0 = taps.vol[0], v1 = taps.vol[1], v2 = taps.vol[2];
  // One loop for each number of taps, so that each is a plain sum the compiler vectorises.
  switch (taps.count) {
    case 0:
      for (int i = 0; i < count; ++i) out[i] = ClampSample(dry[i]);
      break;
    case 1:
      for (int i = 0; i < count; ++i) out[i] = ClampSample(dry[i] + t0[i] * v0 / 100);
      break;
    case 2:
      for (int i = 0; i < count; ++i) out[i] = ClampSample(dry[i] + t0[i] * v0 / 100 + t1[i] * v1 / 100);
      break;
    // Three taps; count never exceeds TapsPerChannel.
    default:
      for (int i = 0; i < count; ++i) {
        out[i] = ClampSample(dry[i] + t0[i] * v0 / 100 + t1[i] * v1 / 100 + t2[i] * v2 / 100);
      }
      break;
  }
}

}  // namespace

void MixEchoRun(int16_t* out, const int16_t* dry, const EchoRun& taps, int count, VectorLevel level) {
  AtVectorLevel<Mix>(level, out, dry, &taps, count);
}

void EchoTaps::Locate(const SettingsRecord& settings, const DelayRing& ring, int current, int tap) {
  // Out-of-range tap numbers are ignored and leave every position unchanged.
  if (tap < 1 || tap > EchoTapCount) return;
  const int64_t ringFrames = static_cast<int64_t>(ring.Count()) * EngineBlockFrames;
  const int64_t d = static_cast<int64_t>(settings.E[tap].del) * EchoFramesPerMs;
  // C++ % keeps the sign of the dividend, so a position before the ring's start comes out
  // negative. For example, with 4 buffers, current 1 and del 100: (0 - 4400) % 32768 = -4400,
  // which becomes 28368 once 32768 is added, so the tap reads buffer 4 at frame 3792.
  int64_t at = (static_cast<int64_t>(current - 1) * EngineBlockFrames - d) % ringFrames;
  if (at < 0) at += ringFrames;
  // Taps 1..3 map to the left channel's slots 0..2, and taps 4..6 to the right's.
  TapPosition& p = taps[(tap - 1) / TapsPerChannel][(tap - 1) % TapsPerChannel];
  p.buffer = static_cast<int>(at / EngineBlockFrames) + 1;
  p.frame = static_cast<int>(at % EngineBlockFrames);
  p.placed = true;
}

void EchoTaps::Place(const SettingsRecord& settings, const DelayRing& ring, int current) {
  for (int tap = 1; tap <= EchoTapCount; ++tap) {
    if (settings.E[tap].del != 0) Locate(settings, ring, current, tap);
  }
}

void EchoTaps::Mix(const SettingsRecord& settings, const DelayRing& ring, Channel c, const int16_t* dry,
                   int16_t* out, int frames, VectorLevel level) {
  const int ch = static_cast<int>(c);
  TapPosition* active[TapsPerChannel];
  EchoRun run;
  run.count = 0;
  for (int k = 0; k < TapsPerChannel; ++k) {
    const EchoTap& tap = settings.E[1 + TapsPerChannel * ch + k];
    TapPosition& p = taps[ch][k];
    // A tap switched on in the middle of a block has no place until the next block
    // places it: until then it adds silence.
    if (tap.del == 0 || !p.placed) continue;
    run.vol[run.count] = tap.vol;
    active[run.count++] = &p;
  }
  // In runs over which no tap crosses from one ring buffer into the next.
  for (int done = 0; done < frames;) {
    int length = frames - done;
    // Each run ends when the tap nearest the end of its buffer reaches frame 8192. With no active
    // taps, the whole span is one run.
    for (int k = 0; k < run.count; ++k) length = std::min(length, EngineBlockFrames - active[k]->frame);
    for (int k = 0; k < run.count; ++k) run.samples[k] = ring.Buffer(active[k]->buffer).Samples(c) + active[k]->frame;
    MixEchoRun(out + done, dry + done, run, length, level);
    for (int k = 0; k < run.count; ++k) {
      TapPosition& p = *active[k];
      p.frame += length;
      if (p.frame == EngineBlockFrames) {
        p.frame = 0;
        // A tap that finishes a buffer moves to the next one around the ring, starting at frame 0.
        p.buffer = ring.Following(p.buffer);
      }
    }
    done += length;
  }
}

int EchoReachBlocks(const SettingsRecord& settings, const DelayRing& ring) {
  // Echo off means no reach, whatever the tap delays.
  if (settings.EC != 1) return 0;
  const int count = ring.Count();
  const int64_t ringFrames = static_cast<int64_t>(count) * EngineBlockFrames;
  int64_t reach = 0;
  for (int tap = 1; tap <= EchoTapCount; ++tap) {
    if (settings.E[tap].del == 0) continue;
    // The delay wraps around the ring, just as Locate wraps it.
    const int64_t back = static_cast<int64_t>(settings.E[tap].del) * EchoFramesPerMs % ringFrames;
    // A tap more than count - 1 buffers back lands in or after the block's own buffer, around the
    // ring.
    if (back > static_cast<int64_t>(count - 1) * EngineBlockFrames) return -1;
    // Rounded up to whole buffers: 4400 frames back gives 1, and a delay that is an exact multiple
    // of the ring gives 0.
    reach = std::max(reach, (back + EngineBlockFrames - 1) / EngineBlockFrames);
  }
  return static_cast<int>(reach);
}
