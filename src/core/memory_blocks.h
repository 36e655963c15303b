// The long-lived working memory of the audio paths, reserved once at start-up in fixed
// sizes and freed at the end, so that nothing on the audio paths allocates.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/settings.h"

constexpr size_t FlangerTableEntries = 22050;  // 44100 bytes
constexpr size_t RenderBufferBytes = 32768;    // one engine block of 8192 stereo frames
constexpr int EngineBlockFrames = 8192;
// A ring block needs this much free memory besides itself to be taken.
constexpr size_t RingReserveBytes = 30000;

// One buffer of the ring: two frames of history standing for frames -2 and -1 (the
// equaliser's), then the block's 8192 frames, left and right samples interleaved.
struct DelayBuffer {
  int16_t history[4];
  int16_t frames[2 * EngineBlockFrames];
};
static_assert(sizeof(DelayBuffer) == 32776);

extern int16_t* FlangerTable;
extern uint8_t* RenderBuffer;
// SampleRing[1..DelayBufferCount]; [0] is never used.
extern DelayBuffer* SampleRing[MaxDelayBuffers + 1];

// DOS memory was scarce; the host's is not, so the free-memory tests pass unless a limit
// is set here (the low-memory paths are exercised that way). Every reservation counts.
extern uint64_t memoryLimit;
uint64_t LargestFreeBlock();

// Each one ends the program with LowMemoryExit when memory does not suffice.
void AllocateFlangerTable();
void AllocateRenderBuffer();
// Takes up to 20 ring blocks while enough memory stays free; DelayBufferCount becomes the
// number taken.
void AllocateSampleRing();
void FreeMemoryBlocks();
