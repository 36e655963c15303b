#include "effects/block_pipeline.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "host/files.h"

// A waiter and a publisher each write their side (wanted, count) before they read the
// other's, both sequentially consistent: either the publisher sees the sleeper's target
// and wakes it, or the sleeper sees the new count and does not sleep.
void BlockPipeline::Progress::Advance(uint32_t to) {
  count.store(to, std::memory_order_seq_cst);
  const uint32_t target = wanted.load(std::memory_order_seq_cst);
  if (target != 0 && to >= target) count.notify_one();
}

bool BlockPipeline::Progress::Await(uint32_t target, const std::atomic<bool>& stop) {
  for (;;) {
    if (stop.load(std::memory_order_acquire)) return false;
    uint32_t now = count.load(std::memory_order_acquire);
    if (now >= target) return true;
    wanted.store(target, std::memory_order_seq_cst);
    now = count.load(std::memory_order_seq_cst);
    // Returns when the count moves on from now; a count short of target sends no wake-up.
    if (now < target && !stop.load(std::memory_order_seq_cst)) count.wait(now, std::memory_order_acquire);
    wanted.store(0, std::memory_order_relaxed);
  }
}

BlockPipeline::BlockPipeline(EffectsEngine& engine, bool parallel)
    : engine(engine), ahead(std::min<uint32_t>(engine.LoadAheadLimit(), Slots - 2)) {
  if (!parallel) return;
  // A thread that waits for a batch leaves the other as many blocks to go on with.
  handoff.batch = std::max<uint32_t>(1, (ahead + 1) / 2);
  try {
    worker = std::thread(SampleLoop, std::ref(engine.SampleStage()), std::ref(handoff));
  } catch (const std::system_error&) {
    // No second thread to be had (a memory or process limit): the blocks take turns on this
    // one, as without parallel, and the result is the same.
  }
}

BlockPipeline::~BlockPipeline() {
  if (!worker.joinable()) return;
  // A sleeper wakes on a change of the count it sleeps on: stop, then move it past any wait.
  handoff.stop.store(true, std::memory_order_release);
  handoff.loaded.Advance(UINT32_MAX);
  worker.join();
}

void BlockPipeline::Load(uint32_t j) {
  Block& block = blocks[j % Slots];
  block.bytes = engine.LoadAndPlaceTaps(LoadMode::Read);
  block.view = engine.LoadedBlock();
  block.position = engine.Source().file->Position();
  handoff.buffers[j % Slots] = block.view.current;
}

void BlockPipeline::SampleLoop(BlockStage& stage, Handoff& handoff) {
  for (uint32_t k = 1;; ++k) {
    // Asleep, wait for a batch: the caller loads the blocks it needs first before it waits.
    if (handoff.loaded.Count() < k && !handoff.loaded.Await(k + handoff.batch - 1, handoff.stop)) return;
    // A count moved past every block by the end comes with stop set.
    if (handoff.stop.load(std::memory_order_acquire)) return;
    stage.Process(handoff.buffers[k % Slots]);
    handoff.equalised.Advance(k);
  }
}

BlockPipeline::Block& BlockPipeline::Next() {
  const uint32_t i = ++taken;
  Block& block = blocks[i % Slots];
  if (!worker.joinable()) {
    Load(i);
    ++loadedCount;
    engine.SampleStage().Process(block.view.current);
    return block;
  }
  // Block i - 1 is output: blocks up to i + ahead may go into the ring now, which keeps the
  // block stage busy while this thread outputs. The block stage, asleep, wakes once its
  // batch is loaded, which happens here before this thread ever waits for it.
  while (loadedCount < i + ahead) {
    Load(++loadedCount);
    handoff.loaded.Advance(loadedCount);
  }
  if (handoff.equalised.Count() < i) {
    handoff.equalised.Await(std::min(i + handoff.batch - 1, loadedCount), handoff.stop);
  }
  return block;
}
