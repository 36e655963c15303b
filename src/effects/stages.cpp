/*
 * Runs the engine's two stages on ring buffers. The block stage rewrites one buffer's samples in
 * place, pass by pass, and the equaliser is a separate call. The output stage turns one channel's
 * frames of the current buffer into output in chunks, passing them through the flanger and the
 * echo mix when those are on.
 */
#include "effects/stages.h"

#include <algorithm>
#include <cstring>

#include "effects/karaoke.h"
#include "effects/phase.h"
#include "effects/volume.h"

// Each pass covers all 8192 frames and is skipped at its neutral value: 100 for DL and DR, 0 for
// KA, LP and RP.
void BlockStage::ApplySampleSteps(int buffer) {
  DelayBuffer& block = ring.Buffer(buffer);
  int16_t* left = block.Samples(Channel::Left);
  int16_t* right = block.Samples(Channel::Right);
  if (settings.DL != 100) ScaleByPercent(left, EngineBlockFrames, settings.DL, vectors);
  if (settings.DR != 100) ScaleByPercent(right, EngineBlockFrames, settings.DR, vectors);
  if (settings.KA != 0) RemoveCentre(left, right, EngineBlockFrames, vectors);
  if (settings.LP != 0) InvertPhase(left, EngineBlockFrames, vectors);
  if (settings.RP != 0) InvertPhase(right, EngineBlockFrames, vectors);
}

void BlockStage::Equalise(int buffer) {
  if (settings.EQ == 1) equaliser.Run(settings, ring.Buffer(buffer), vectors);
}

// Works in chunks of at most 2048 frames so that the stack buffers x and mixed are big enough. For
// example, 5000 frames go as 2048, 2048 and 904, with j counting from first into the buffer.
void OutputStage::Finish(BlockView& block, Channel channel, int first, int frames, int16_t* out, ptrdiff_t stride) {
  constexpr int Chunk = 2048;
  const int16_t* samples = ring.Buffer(block.current).Samples(channel);
  const int16_t* before = ring.Buffer(ring.Previous(block.current)).Samples(channel);
  int16_t x[Chunk];
  int16_t mixed[Chunk];
  for (int done = 0; done < frames;) {
    const int n = std::min(Chunk, frames - done);
    const int j = first + done;
    const int16_t* dry = samples + j;
    if (settings.FC == 1) {
      flanger.Run(settings, channel, samples, before, j, n, x);
      dry = x;
    }
    int16_t* to = out + done * stride;
    if (settings.EC == 1) {
      // With stride 1 the mix is written straight into out; otherwise it goes into mixed first and
      // is then spread to every stride-th sample.
      block.taps.Mix(settings, ring, channel, dry, stride == 1 ? to : mixed, n, vectors);
      if (stride != 1) {
        for (int i = 0; i < n; ++i) to[i * stride] = mixed[i];
      }
    } else if (stride == 1) {
      std::memcpy(to, dry, sizeof(int16_t) * n);
    } else {
      for (int i = 0; i < n; ++i) to[i * stride] = dry[i];
    }
    done += n;
  }
}
