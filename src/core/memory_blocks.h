// The long-lived working memory of the audio paths, reserved once at start-up in fixed
// sizes and freed at the end, so that nothing on the audio paths allocates.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "effects/engine.h"

// A ring block needs this much free memory besides itself to be taken.
constexpr size_t RingReserveBytes = 30000;

extern int16_t* FlangerTable;
extern int16_t* RenderBuffer;  // RenderBufferSamples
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
// The effects engine of the interactive program (F10 and playback, F3), over the memory
// above: created once the ring is allocated, with the flanger table built and the bands
// designed; nullptr before. It lives for the whole run, so nextBuffer and the flanger's
// ticks run on from one playback or render to the next.
void CreateProgramEngine();
EffectsEngine* ProgramEngine();
// Ends the engine, then frees the blocks.
void FreeMemoryBlocks();
