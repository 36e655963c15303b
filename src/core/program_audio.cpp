/*
 * Makes the same counted reservations as ProgramAudio members, each instance measuring its own
 * memoryTaken against its own limit. CreateEngine needs the ring first, because the engine is
 * given &sampleRing[1] and DelayBufferCount. Free resets the engine before releasing the blocks it
 * reads.
 */
#include "core/program_audio.h"

#include <new>

#include "ui/message_box.h"
#include "wav/track.h"

// Zeroed, as the engine expects its state to start.
template <typename T>
T* ProgramAudio::Reserve(size_t count) {
  T* block = new (std::nothrow) T[count]();
  if (block) memoryTaken += count * sizeof(T);
  return block;
}

template <typename T>
void ProgramAudio::Release(T*& block, size_t count) {
  if (!block) return;
  delete[] block;
  block = nullptr;
  memoryTaken -= count * sizeof(T);
}

uint64_t ProgramAudio::LargestFreeBlock() const {
  return memoryTaken >= memoryLimit ? 0 : memoryLimit - memoryTaken;
}

void ProgramAudio::AllocateFlangerTable() {
  if (LargestFreeBlock() < FlangerTableEntries * sizeof(int16_t)) LowMemoryExit();
  flangerTable = Reserve<int16_t>(FlangerTableEntries);
  if (!flangerTable) LowMemoryExit();
}

void ProgramAudio::AllocateRenderBuffer() {
  if (LargestFreeBlock() < RenderBufferBytes) LowMemoryExit();
  renderBuffer = Reserve<int16_t>(RenderBufferSamples);
  if (!renderBuffer) LowMemoryExit();
}

void ProgramAudio::AllocateSampleRing() {
  int count = 0;
  for (int slot = 1; slot <= MaxDelayBuffers; ++slot) {
    if (LargestFreeBlock() < sizeof(DelayBuffer) + RingReserveBytes) continue;
    DelayBuffer* block = Reserve<DelayBuffer>(1);
    if (!block) continue;
    sampleRing[++count] = block;
  }
  // DelayBufferCount is a global, so it reflects the last instance to allocate a ring.
  DelayBufferCount = count;
  if (count == 0) LowMemoryExit();
}

void ProgramAudio::CreateEngine() {
  engine.emplace(Settings, EngineMemory {&sampleRing[1], DelayBufferCount, flangerTable});
  engine->BuildFlangerTable();
  engine->SetDesignRate(wavInfo.rate);
  engine->DesignAllBands();
}

void ProgramAudio::Free() {
  engine.reset();
  // A second Free, as from the destructor after an explicit one, releases nothing: Release nulls
  // each pointer and skips null ones.
  for (DelayBuffer*& block : sampleRing) Release(block, 1);
  Release(flangerTable, FlangerTableEntries);
  Release(renderBuffer, RenderBufferSamples);
}
