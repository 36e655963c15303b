#include "core/memory_blocks.h"

#include <limits>
#include <new>

#include "ui/message_box.h"

int16_t* FlangerTable = nullptr;
uint8_t* RenderBuffer = nullptr;
DelayBuffer* SampleRing[MaxDelayBuffers + 1] = {};
uint64_t memoryLimit = std::numeric_limits<uint64_t>::max();

namespace {

uint64_t memoryTaken = 0;

// Zeroed, as the engine expects its state to start.
template <typename T>
T* Reserve(size_t count) {
  T* block = new (std::nothrow) T[count]();
  if (block) memoryTaken += count * sizeof(T);
  return block;
}

template <typename T>
void Release(T*& block, size_t count) {
  if (!block) return;
  delete[] block;
  block = nullptr;
  memoryTaken -= count * sizeof(T);
}

}  // namespace

uint64_t LargestFreeBlock() { return memoryTaken >= memoryLimit ? 0 : memoryLimit - memoryTaken; }

void AllocateFlangerTable() {
  if (LargestFreeBlock() < FlangerTableEntries * sizeof(int16_t)) LowMemoryExit();
  FlangerTable = Reserve<int16_t>(FlangerTableEntries);
  if (!FlangerTable) LowMemoryExit();
}

void AllocateRenderBuffer() {
  if (LargestFreeBlock() < RenderBufferBytes) LowMemoryExit();
  RenderBuffer = Reserve<uint8_t>(RenderBufferBytes);
  if (!RenderBuffer) LowMemoryExit();
}

void AllocateSampleRing() {
  int count = 0;
  for (int slot = 1; slot <= MaxDelayBuffers; ++slot) {
    if (LargestFreeBlock() < sizeof(DelayBuffer) + RingReserveBytes) continue;
    DelayBuffer* block = Reserve<DelayBuffer>(1);
    if (!block) continue;
    SampleRing[++count] = block;
  }
  DelayBufferCount = count;
  if (count == 0) LowMemoryExit();
}

void FreeMemoryBlocks() {
  for (DelayBuffer*& block : SampleRing) Release(block, 1);
  Release(FlangerTable, FlangerTableEntries);
  Release(RenderBuffer, RenderBufferBytes);
}
