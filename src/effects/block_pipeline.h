// The blocks of a render, with the engine's work shared by two cores: the caller loads each
// block (reading, converting, placing the echo taps) and outputs it (flanger, echo, into the
// file); a second thread runs the rest of the block stage over each block in between
// (volume, karaoke, phase and the equaliser, the largest part of the work). That thread is
// given the engine's block stage and the hand-off alone, nothing else of the engine. The
// caller loads ahead as far as the engine allows (a block must not go into a buffer that an
// earlier block's flanger or echo taps still read), so that the equaliser has the next
// blocks while the caller outputs; with a limit of 0 they take turns.
//
// Neither thread spins (beyond the few turns the library's wait takes before it sleeps): one
// that has to wait sleeps, and asks to be woken only once a batch of blocks is ready for it
// (half the load-ahead limit), so that the other pays a wake-up once a batch rather than
// once a block, and a busy machine's other work gets the core meanwhile.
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

  // With parallel false the caller's thread does all of it, a block when it asks for it.
  BlockPipeline(EffectsEngine& engine, bool parallel);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // The next block, loaded and equalised; the one before is taken to be output. It stays
  // valid until the next call.
  Block& Next();

 private:
  static constexpr uint32_t Slots = 16;  // block j in blocks[j % Slots]

  // How far one thread has got, which the other may sleep on: Advance wakes a sleeper
  // only when the count reaches what it asked for.
  class Progress {
   public:
    uint32_t Count() const { return count.load(std::memory_order_acquire); }
    void Advance(uint32_t to);
    // Returns once the count reaches target (true) or stop is set (false).
    bool Await(uint32_t target, const std::atomic<bool>& stop);

   private:
    std::atomic<uint32_t> count {0};
    std::atomic<uint32_t> wanted {0};  // a sleeper's target; 0 while none sleeps
  };

  // What the two threads share: the buffer each loaded block is in, and how far each
  // thread has got. buffers[j % Slots] is written before loaded reaches j and read after.
  struct Handoff {
    int buffers[Slots] = {};
    uint32_t batch = 1;                 // blocks a sleeping thread waits for
    alignas(64) Progress loaded;        // blocks the caller has loaded
    alignas(64) Progress equalised;     // blocks the block stage has finished
    std::atomic<bool> stop {false};
  };

  void Load(uint32_t j);
  // The second thread's work: the block stage over each block as it is loaded.
  static void SampleLoop(BlockStage& stage, Handoff& handoff);

  EffectsEngine& engine;
  uint32_t ahead;  // blocks that may be loaded beyond the one being output
  Block blocks[Slots];
  uint32_t taken = 0;        // blocks handed to the caller
  uint32_t loadedCount = 0;  // blocks the caller has loaded
  Handoff handoff;
  std::thread worker;
};
