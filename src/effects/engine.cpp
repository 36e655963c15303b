#include "effects/engine.h"

#include <algorithm>
#include <cstring>

#include "effects/clamp.h"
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
  for (ChannelState& c : channels) c.flanger.step = 0;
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
  previous = PreviousBuffer(b);
  current = b;
  nextBuffer = b == count ? 1 : b + 1;
  for (ChannelState& c : channels) {
    for (TapPosition& tap : c.taps) tap.placed = false;
  }
  uint32_t bytes = 0;
  FillBlock(mode, Buffer(b), bytes);
  return bytes;
}

uint32_t EffectsEngine::LoadBlock(LoadMode mode, bool poll) {
  const uint32_t bytes = LoadNext(mode);
  ProcessBlock(current, poll);
  return bytes;
}

uint32_t EffectsEngine::LoadSharedStage(LoadMode mode, bool poll) {
  const uint32_t bytes = LoadNext(mode);
  RunSharedSteps(current, poll);
  return bytes;
}

// --- the block stage -------------------------------------------------------------------------

void EffectsEngine::RunSharedSteps(int buffer, bool poll) {
  DelayBuffer& block = Buffer(buffer);
  int16_t* left = block.Samples(Channel::Left);
  int16_t* right = block.Samples(Channel::Right);
  if (settings.DL != 100) ScaleByPercent(left, EngineBlockFrames, settings.DL);
  if (settings.DR != 100) ScaleByPercent(right, EngineBlockFrames, settings.DR);
  if (settings.KA != 0) RemoveCentre(left, right, EngineBlockFrames);
  if (settings.LP != 0) InvertPhase(left, EngineBlockFrames);
  if (settings.RP != 0) InvertPhase(right, EngineBlockFrames);
  // Placed whether the echo is on or off, so that switching it on takes effect at once.
  for (int tap = 1; tap <= EchoTapCount; ++tap) {
    if (settings.E[tap].del != 0) LocateEchoTap(tap);
  }
  if (poll && pollHook) pollHook();
}

void EffectsEngine::ProcessBlock(int buffer, bool poll) {
  RunSharedSteps(buffer, poll);
  if (settings.EQ != 1) return;
  for (Channel c : {Channel::Left, Channel::Right}) EqualiseSamples(c, Buffer(buffer).Samples(c), EngineBlockFrames);
}

// --- the output stage ------------------------------------------------------------------------

int16_t EffectsEngine::FinishSample(Channel channel, int j) {
  int16_t out = 0;
  FinishSamples(channel, j, 1, &out, 1);
  return out;
}

void EffectsEngine::FinishSamples(Channel channel, int first, int frames, int16_t* out, ptrdiff_t stride) {
  constexpr int Chunk = 2048;
  ChannelState& state = channels[static_cast<int>(channel)];
  const int16_t* block = Buffer(current).Samples(channel);
  const int16_t* before = Buffer(previous).Samples(channel);
  int16_t x[Chunk];
  int32_t sum[Chunk];
  for (int done = 0; done < frames;) {
    const int n = std::min(Chunk, frames - done);
    const int j = first + done;
    const int16_t* dry = block + j;
    if (settings.FC == 1) {
      RunFlanger(state.flanger, flangerTable, flangerCount, settings.F1, settings.F4 == 1, block, before, j, n, x);
      dry = x;
    }
    int16_t* to = out + done * stride;
    if (settings.EC == 1) {
      for (int i = 0; i < n; ++i) sum[i] = dry[i];
      MixEchoes(channel, sum, n);
      for (int i = 0; i < n; ++i) to[i * stride] = ClampSample(sum[i]);
    } else {
      for (int i = 0; i < n; ++i) to[i * stride] = dry[i];
    }
    done += n;
  }
}
