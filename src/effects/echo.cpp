#include "effects/echo.h"

#include <algorithm>

#include "effects/engine.h"

void AddTapTerm(int32_t* sum, const int16_t* tap, int count, uint16_t vol) {
  const int32_t v = vol;
  for (int i = 0; i < count; ++i) sum[i] += tap[i] * v / 100;
}

void EffectsEngine::LocateEchoTap(int tap) {
  if (tap < 1 || tap > EchoTapCount) return;
  const int64_t ringFrames = static_cast<int64_t>(count) * EngineBlockFrames;
  const int64_t d = static_cast<int64_t>(settings.E[tap].del) * EchoFramesPerMs;
  int64_t at = (static_cast<int64_t>(current - 1) * EngineBlockFrames - d) % ringFrames;
  if (at < 0) at += ringFrames;
  TapPosition& p = channels[(tap - 1) / TapsPerChannel].taps[(tap - 1) % TapsPerChannel];
  p.buffer = static_cast<int>(at / EngineBlockFrames) + 1;
  p.frame = static_cast<int>(at % EngineBlockFrames);
  p.placed = true;
}

void EffectsEngine::MixEchoes(Channel c, int32_t* sum, int frames) {
  const int ch = static_cast<int>(c);
  for (int k = 0; k < TapsPerChannel; ++k) {
    const EchoTap& tap = settings.E[1 + TapsPerChannel * ch + k];
    TapPosition& p = channels[ch].taps[k];
    // A tap switched on in the middle of a block has no place until the next block
    // places it: until then it adds silence.
    if (tap.del == 0 || !p.placed) continue;
    for (int done = 0; done < frames;) {
      int run = std::min(frames - done, EngineBlockFrames - p.frame);
      AddTapTerm(sum + done, Buffer(p.buffer).Samples(c) + p.frame, run, tap.vol);
      done += run;
      p.frame += run;
      if (p.frame == EngineBlockFrames) {
        p.frame = 0;
        p.buffer = p.buffer == count ? 1 : p.buffer + 1;
      }
    }
  }
}
