/*
 * Reserves the audio paths' long-lived blocks through one counting allocator, so that
 * LargestFreeBlock can test every reservation against memoryLimit. Start-up must allocate the ring
 * before CreateProgramEngine, which hands the engine &SampleRing[1], DelayBufferCount and
 * FlangerTable and registers PointEngineAtTrack to run on each track opened. FreeMemoryBlocks
 * undoes this in reverse: it drops the hook and the engine before releasing the memory they point
 * into.
 */
#include "core/memory_blocks.h"

#include <limits>
#include <new>
#include <optional>

#include "ui/message_box.h"
#include "ui/track_load.h"
#include "wav/track.h"

int16_t* FlangerTable = nullptr;
int16_t* RenderBuffer = nullptr;
DelayBuffer* SampleRing[MaxDelayBuffers + 1] = {};
uint64_t memoryLimit = std::numeric_limits<uint64_t>::max();

namespace {

uint64_t memoryTaken = 0;
std::optional<EffectsEngine> programEngine;

// Zeroed, as the engine expects its state to start.
template <typename T>
T* Reserve(size_t count) {
  // The nothrow form yields nullptr instead of throwing, and only a block actually obtained is
  // added to memoryTaken.
  T* block = new (std::nothrow) T[count]();
  if (block) memoryTaken += count * sizeof(T);
  return block;
}

template <typename T>
void Release(T*& block, size_t count) {
  if (!block) return;
  delete[] block;
  block = nullptr;
  // The caller must pass the count it reserved, so that memoryTaken falls by exactly what Reserve
  // added.
  memoryTaken -= count * sizeof(T);
}

}  // namespace

// The comparison keeps a count at or over the limit at 0 rather than wrapping to a huge unsigned
// value.
uint64_t LargestFreeBlock() { return memoryTaken >= memoryLimit ? 0 : memoryLimit - memoryTaken; }

void AllocateFlangerTable() {
  if (LargestFreeBlock() < FlangerTableEntries * sizeof(int16_t)) LowMemoryExit();
  FlangerTable = Reserve<int16_t>(FlangerTableEntries);
  if (!FlangerTable) LowMemoryExit();
}

void AllocateRenderBuffer() {
  if (LargestFreeBlock() < RenderBufferBytes) LowMemoryExit();
  RenderBuffer = Reserve<int16_t>(RenderBufferSamples);
  if (!RenderBuffer) LowMemoryExit();
}

void AllocateSampleRing() {
  int count = 0;
  for (int slot = 1; slot <= MaxDelayBuffers; ++slot) {
    // A skipped or failed slot does not stop the loop, but count rises only on success, so
    // SampleRing[1..count] has no gaps; with room for three blocks, count and DelayBufferCount end
    // at 3.
    if (LargestFreeBlock() < sizeof(DelayBuffer) + RingReserveBytes) continue;
    DelayBuffer* block = Reserve<DelayBuffer>(1);
    if (!block) continue;
    SampleRing[++count] = block;
  }
  DelayBufferCount = count;
  if (count == 0) LowMemoryExit();
}

namespace {

// The engine reads the track just opened, and its equaliser's design follows the rate.
void PointEngineAtTrack() {
  programEngine->SetSource(TrackSource {&CurrentTrack.file, CurrentTrack.info.kind, CurrentTrack.info.rate});
  programEngine->DesignAllBands();
}

}  // namespace

void CreateProgramEngine() {
  programEngine.emplace(Settings, EngineMemory {&SampleRing[1], DelayBufferCount, FlangerTable});
  programEngine->BuildFlangerTable();
  programEngine->SetDesignRate(wavInfo.rate);
  programEngine->DesignAllBands();
  SetTrackOpened(PointEngineAtTrack);
}

EffectsEngine* ProgramEngine() { return programEngine ? &*programEngine : nullptr; }

void FreeMemoryBlocks() {
  SetTrackOpened(nullptr);
  programEngine.reset();
  // Release ignores null entries, so slot 0 and the slots never taken are passed over.
  for (DelayBuffer*& block : SampleRing) Release(block, 1);
  Release(FlangerTable, FlangerTableEntries);
  Release(RenderBuffer, RenderBufferSamples);
}
