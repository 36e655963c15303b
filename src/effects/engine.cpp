#include "effects/engine.h"

#include <algorithm>
#include <cstring>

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
    : settings(settings),
      ring(memory.buffers, memory.count),
      blockStage(settings, ring),
      outputStage(settings, ring, memory.flangerTable) {}

void EffectsEngine::SetSource(const TrackSource& track) {
  source = track;
  designRate = track.rate;
}

void EffectsEngine::Reset() {
  for (int b = 1; b <= ring.Count(); ++b) std::memset(&ring.Buffer(b), 0, sizeof(DelayBuffer));
  ClearEqHistory();
  outputStage.flanger.ResetSteps();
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
  DecodeFrames(source.kind, raw, EngineBlockFrames, left, right, blockStage.vectors);
  bytes = static_cast<uint32_t>(got);
}

uint32_t EffectsEngine::LoadNext(LoadMode mode) {
  const int b = nextBuffer;
  view = BlockView {};
  view.current = b;
  nextBuffer = ring.Following(b);
  uint32_t bytes = 0;
  FillBlock(mode, ring.Buffer(b), bytes);
  return bytes;
}

uint32_t EffectsEngine::LoadBlock(LoadMode mode, const std::function<void()>& poll) {
  const uint32_t bytes = LoadNext(mode);
  ProcessBlock(view.current, poll);
  return bytes;
}

uint32_t EffectsEngine::LoadAndPlaceTaps(LoadMode mode) {
  const uint32_t bytes = LoadNext(mode);
  view.taps.Place(settings, ring, view.current);
  return bytes;
}

// Block i's output stage reads its own buffer, the one before it (the flanger) and 8192
// frames from del x 44 frames before its start, around the ring (each echo tap): R blocks
// back at most. Block i + k goes into the buffer of block i + k - N, so it may be loaded
// while block i is output when k - N < i - R. A tap reaching further back than N - 1
// blocks reads (around the ring) the buffer after block i's: no block may be loaded ahead.
int EffectsEngine::LoadAheadLimit() const {
  const int echo = EchoReachBlocks(settings, ring);
  if (echo < 0) return 0;
  const int reach = std::max(settings.FC == 1 ? 1 : 0, echo);
  return std::max(ring.Count() - 1 - reach, 0);
}

// --- the block stage -------------------------------------------------------------------------

void EffectsEngine::ProcessBlock(int buffer, const std::function<void()>& poll) {
  blockStage.ApplySampleSteps(buffer);
  view.taps.Place(settings, ring, view.current);
  if (poll) poll();
  blockStage.Equalise(buffer);
}

void EffectsEngine::LocateEchoTap(int tap) { view.taps.Locate(settings, ring, view.current, tap); }

// --- the output stage ------------------------------------------------------------------------

int16_t EffectsEngine::FinishSample(Channel channel, int j) {
  int16_t out = 0;
  FinishSamples(channel, j, 1, &out, 1);
  return out;
}

void EffectsEngine::FinishSamples(Channel channel, int first, int frames, int16_t* out, ptrdiff_t stride) {
  FinishSamples(view, channel, first, frames, out, stride);
}

void EffectsEngine::FinishSamples(BlockView& block, Channel channel, int first, int frames, int16_t* out,
                                  ptrdiff_t stride) {
  outputStage.Finish(block, channel, first, frames, out, stride);
}

// --- work that depends on settings alone -----------------------------------------------------

void EffectsEngine::DesignBand(int band) { blockStage.equaliser.Design(settings, band, designRate); }

void EffectsEngine::DesignAllBands() {
  for (int band = 1; band <= EqBandCount; ++band) DesignBand(band);
}

void EffectsEngine::BuildFlangerTable() { outputStage.flanger.BuildTable(settings); }

void EffectsEngine::SetVectorLevel(VectorLevel level) {
  blockStage.vectors = outputStage.vectors = UsableVectorLevel(level);
}

// --- the filter display ------------------------------------------------------------------------

int16_t EffectsEngine::ProbeResponse(uint16_t frequency) {
  return blockStage.equaliser.ProbeResponse(settings, ring.Buffer(nextBuffer).Samples(Channel::Left), frequency,
                                               blockStage.vectors);
}

void EffectsEngine::ClearEqHistory() { blockStage.equaliser.ClearHistory(); }
