// The interactive program's audio, held by one owner for the whole run: the long-lived
// memory blocks start-up reserves in fixed sizes (so that nothing on the audio paths
// allocates), the effects engine over them, and the control panel's memory. Start-up
// creates it and takes its steps in start-up's order; whoever plays is handed it (playback
// from the main view and the list editor, F10, F3's filter display). The batch render does
// not use it: each of its workers has an engine and memory of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "config/settings.h"
#include "effects/engine.h"
#include "panel/panel.h"

class Playback;

// A ring block needs this much free memory besides itself to be taken.
constexpr size_t RingReserveBytes = 30000;

class ProgramAudio {
 public:
  // DOS memory was scarce; the host's is not, so the free-memory tests pass unless a limit
  // is given (the low-memory paths are exercised that way). Every reservation counts.
  explicit ProgramAudio(uint64_t memoryLimit = std::numeric_limits<uint64_t>::max()) : memoryLimit(memoryLimit) {}
  ~ProgramAudio() { Free(); }
  ProgramAudio(const ProgramAudio&) = delete;
  ProgramAudio& operator=(const ProgramAudio&) = delete;

  uint64_t LargestFreeBlock() const;

  // The start-up steps. Each one ends the program with LowMemoryExit when memory does not
  // suffice.
  void AllocateFlangerTable();
  void AllocateRenderBuffer();
  // Takes up to 20 ring blocks while enough memory stays free; DelayBufferCount becomes the
  // number taken.
  void AllocateSampleRing();
  // The engine over the blocks above, once the ring is allocated: it starts with nextBuffer
  // 1, builds the flanger table from the settings and designs the six bands for the current
  // rate. It lives for the whole run, so nextBuffer and the flanger's ticks run on from one
  // playback or render to the next.
  void CreateEngine();
  bool HasEngine() const { return engine.has_value(); }
  EffectsEngine& Engine() { return *engine; }  // after CreateEngine
  // After every change of the current track: the engine reads it and designs its equaliser
  // for its rate.
  void FollowCurrentTrack() { ::FollowCurrentTrack(*engine); }

  int16_t* RenderBuffer() const { return renderBuffer; }  // RenderBufferSamples
  // Ring block b of 1..DelayBufferCount; nullptr for a slot not taken.
  DelayBuffer* RingBlock(int b) const { return sampleRing[b]; }
  // What stays of the panel from one playback to the next (its page, the meters' levels,
  // the slow warning, the time display).
  PanelMemory& Panel() { return panelMemory; }
  // The playback under way, set by whoever plays for as long as it plays; nullptr between
  // playbacks. The desktop's player controls report its state.
  Playback* Playing() const { return playing; }
  void SetPlaying(Playback* playback) { playing = playback; }

  // Ends the engine, then frees the blocks (the program's end; the destructor does it too).
  void Free();

 private:
  template <typename T>
  T* Reserve(size_t count);
  template <typename T>
  void Release(T*& block, size_t count);

  uint64_t memoryLimit;
  uint64_t memoryTaken = 0;
  int16_t* flangerTable = nullptr;
  int16_t* renderBuffer = nullptr;
  // sampleRing[1..DelayBufferCount]; [0] is never used.
  DelayBuffer* sampleRing[MaxDelayBuffers + 1] = {};
  std::optional<EffectsEngine> engine;
  PanelMemory panelMemory;
  Playback* playing = nullptr;
};
