#include "effects/engine.h"

#include <algorithm>
#include <cstring>

#include "effects/echo.h"
#include "effects/flanger.h"
#include "effects/karaoke.h"
#include "effects/phase.h"
#include "effects/volume.h"
#include "host/files.h"
#include "wav/sample_decode.h"

OwnedEngineMemory::OwnedEngineMemory(int bufferCount)
    : count(std::clamp(bufferCount, 1, MaxDelayBuffers)),
      buffers(new DelayBuffer[count]()),
      pointers(new DelayBuffer*[count]),
      table(new int16_t[FlangerTableEntries]()) {
  for (int b = 0; b < count; ++b) pointers[b] = &buffers[b];
}

EffectsEngine::EffectsEngine(const SettingsRecord& settings, const EngineMemory& memory)
    : settings(settings), count(std::clamp(memory.count, 1, MaxDelayBuffers)), flangerTable(memory.flangerTable) {
  std::copy(memory.buffers, memory.buffers + count, buffers);
}

void EffectsEngine::SetSource(const TrackSource& track) {
  source = track;
  designRate = track.rate;
}

void EffectsEngine::Reset() {
  for (int b = 1; b <= count; ++b) std::memset(&Buffer(b), 0, sizeof(DelayBuffer));
  ClearEqHistory();
  for (FlangerPhase& phase : flanger) phase.step = 0;
}

// --- loading -------------------------------------------------------------------------------

void EffectsEngine::FillBlock(LoadMode mode, DelayBuffer& block, uint32_t& bytes) {
  int16_t* left = block.Samples(Channel::Left);
  int16_t* right = block.Samples(Channel::Right);
  if (mode == LoadMode::Silence || !source.file) {
    std::fill(left, left + EngineBlockFrames, 0);
    std::fill(right, right + EngineBlockFrames, 0);
    bytes = mode == LoadMode::Silence ? EngineBlockBytes : 0;
    return;
  }
  uint8_t raw[EngineBlockBytes];
  const size_t wanted = EncodedBytes(source.kind, EngineBlockFrames);
  const size_t got = source.file->Read(raw, wanted);
  // What a short read leaves unfilled decodes to silence.
  std::memset(raw + got, SilenceByte(source.kind), wanted - got);
  DecodeFrames(source.kind, raw, EngineBlockFrames, left, right);
  bytes = static_cast<uint32_t>(got);
}

uint32_t EffectsEngine::LoadNext(LoadMode mode) {
  const int b = nextBuffer;
  view = BlockView {};
  view.current = b;
  nextBuffer = b == count ? 1 : b + 1;
  uint32_t bytes = 0;
  FillBlock(mode, Buffer(b), bytes);
  return bytes;
}

uint32_t EffectsEngine::LoadBlock(LoadMode mode, bool poll) {
  const uint32_t bytes = LoadNext(mode);
  ProcessBlock(view.current, poll);
  return bytes;
}

uint32_t EffectsEngine::LoadAndPlaceTaps(LoadMode mode) {
  const uint32_t bytes = LoadNext(mode);
  PlaceTaps();
  return bytes;
}

void EffectsEngine::ProcessLoadedSamples(int buffer) {
  ApplySampleSteps(buffer);
  if (settings.EQ == 1) EqualiseChains(Buffer(buffer));
}

// Block i's output stage reads its own buffer, the one before it (the flanger) and 8192
// frames from del x 44 frames before its start, around the ring (each echo tap): R blocks
// back at most. Block i + k goes into the buffer of block i + k - N, so it may be loaded
// while block i is output when k - N < i - R. A tap reaching further back than N - 1
// blocks reads (around the ring) the buffer after block i's: no block may be loaded ahead.
int EffectsEngine::LoadAheadLimit() const {
  const int64_t ringFrames = static_cast<int64_t>(count) * EngineBlockFrames;
  int64_t reach = settings.FC == 1 ? 1 : 0;
  if (settings.EC == 1) {
    for (int tap = 1; tap <= EchoTapCount; ++tap) {
      if (settings.E[tap].del == 0) continue;
      const int64_t back = static_cast<int64_t>(settings.E[tap].del) * EchoFramesPerMs % ringFrames;
      if (back > static_cast<int64_t>(count - 1) * EngineBlockFrames) return 0;
      reach = std::max(reach, (back + EngineBlockFrames - 1) / EngineBlockFrames);
    }
  }
  return static_cast<int>(std::max<int64_t>(count - 1 - reach, 0));
}

// --- the block stage -------------------------------------------------------------------------

void EffectsEngine::ApplySampleSteps(int buffer) {
  DelayBuffer& block = Buffer(buffer);
  int16_t* left = block.Samples(Channel::Left);
  int16_t* right = block.Samples(Channel::Right);
  if (settings.DL != 100) ScaleByPercent(left, EngineBlockFrames, settings.DL);
  if (settings.DR != 100) ScaleByPercent(right, EngineBlockFrames, settings.DR);
  if (settings.KA != 0) RemoveCentre(left, right, EngineBlockFrames);
  if (settings.LP != 0) InvertPhase(left, EngineBlockFrames);
  if (settings.RP != 0) InvertPhase(right, EngineBlockFrames);
}

// Placed whether the echo is on or off, so that switching it on takes effect at once.
void EffectsEngine::PlaceTaps() {
  for (int tap = 1; tap <= EchoTapCount; ++tap) {
    if (settings.E[tap].del != 0) LocateEchoTap(tap);
  }
}

void EffectsEngine::ProcessBlock(int buffer, bool poll) {
  ApplySampleSteps(buffer);
  PlaceTaps();
  if (poll && pollHook) pollHook();
  if (settings.EQ == 1) EqualiseChains(Buffer(buffer));
}

// --- the output stage ------------------------------------------------------------------------

int16_t EffectsEngine::FinishSample(Channel channel, int j) {
  int16_t out = 0;
  FinishSamples(channel, j, 1, &out, 1);
  return out;
}

void EffectsEngine::FinishSamples(Channel channel, int first, int frames, int16_t* out, ptrdiff_t stride) {
  FinishSamples(view, channel, first, frames, out, stride);
}

void EffectsEngine::FinishSamples(BlockView& blockView, Channel channel, int first, int frames, int16_t* out,
                                  ptrdiff_t stride) {
  constexpr int Chunk = 2048;
  FlangerPhase& phase = flanger[static_cast<int>(channel)];
  const int16_t* block = Buffer(blockView.current).Samples(channel);
  const int16_t* before = Buffer(PreviousBuffer(blockView.current)).Samples(channel);
  int16_t x[Chunk];
  int16_t mixed[Chunk];
  for (int done = 0; done < frames;) {
    const int n = std::min(Chunk, frames - done);
    const int j = first + done;
    const int16_t* dry = block + j;
    if (settings.FC == 1) {
      RunFlanger(phase, flangerTable, flangerCount, settings.F1, settings.F4 == 1, block, before, j, n, x);
      dry = x;
    }
    int16_t* to = out + done * stride;
    if (settings.EC == 1) {
      MixEchoes(blockView, channel, dry, stride == 1 ? to : mixed, n);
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
