// Loads and equalises the blocks of a render on a second core, ahead of the caller, which
// outputs them: the two halves of the engine's work, overlapped. How far ahead the loader
// may run is the engine's to say (a block must not go into a buffer that an earlier block's
// flanger or echo taps still read); with a limit of 0 the two take turns.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "effects/engine.h"

class BlockPipeline {
 public:
  struct Block {
    EffectsEngine::BlockView view;
    uint32_t bytes = 0;     // source bytes that went into it
    uint64_t position = 0;  // the track's read position after it
  };

  // With parallel false the caller's thread loads each block when it asks for it.
  BlockPipeline(EffectsEngine& engine, bool parallel);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // The next block, loaded and equalised. It stays valid until the next call.
  Block& Next();

 private:
  static constexpr uint32_t Slots = 8;  // block j in blocks[j % Slots]

  void LoadInto(Block& block);
  void LoaderLoop();

  EffectsEngine& engine;
  uint32_t ahead;  // blocks the loader may load beyond the one being output
  Block blocks[Slots];
  uint32_t taken = 0;  // blocks handed to the caller
  std::thread loader;
  alignas(64) std::atomic<uint32_t> loaded {0};    // blocks the loader has finished
  alignas(64) std::atomic<uint32_t> finished {0};  // blocks the caller has output
  std::atomic<bool> stop {false};
};
