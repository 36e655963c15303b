#include "effects/block_pipeline.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <system_error>

#include "host/files.h"

namespace {

// A wait of a few tens of microseconds (about a block's work) is spun: that costs less
// than sleeping and being woken. Longer ones sleep, which matters on a busy machine.
constexpr auto SpinTime = std::chrono::microseconds(30);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Returns once value >= target (true) or stop is set (false).
bool AwaitAtLeast(const std::atomic<uint32_t>& value, uint32_t target, const std::atomic<bool>& stop) {
  const auto spinEnd = std::chrono::steady_clock::now() + SpinTime;
  for (int i = 0;; ++i) {
    if (stop.load(std::memory_order_acquire)) return false;
    if (value.load(std::memory_order_acquire) >= target) return true;
    CpuRelax();
    if (i % 64 == 63 && std::chrono::steady_clock::now() > spinEnd) break;
  }
  for (;;) {
    if (stop.load(std::memory_order_acquire)) return false;
    const uint32_t now = value.load(std::memory_order_acquire);
    if (now >= target) return true;
    value.wait(now, std::memory_order_acquire);
  }
}

void Publish(std::atomic<uint32_t>& value, uint32_t v) {
  value.store(v, std::memory_order_release);
  value.notify_one();
}

}  // namespace

BlockPipeline::BlockPipeline(EffectsEngine& engine, bool parallel)
    : engine(engine), ahead(std::min<uint32_t>(engine.LoadAheadLimit(), Slots - 2)) {
  if (!parallel) return;
  try {
    worker = std::thread(SampleLoop, std::ref(engine.SampleStage()), std::ref(handoff));
  } catch (const std::system_error&) {
    // No second thread to be had (a memory or process limit): the blocks take turns on this
    // one, as without parallel, and the result is the same.
  }
}

BlockPipeline::~BlockPipeline() {
  if (!worker.joinable()) return;
  // A waiter wakes on a change of the value it waits on: stop, then move it past any wait.
  handoff.stop.store(true, std::memory_order_release);
  Publish(handoff.loaded, UINT32_MAX);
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
    if (!AwaitAtLeast(handoff.loaded, k, handoff.stop)) return;
    stage.Process(handoff.buffers[k % Slots]);
    Publish(handoff.equalised, k);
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
  // block stage busy while this thread outputs.
  while (loadedCount < i + ahead) {
    Load(++loadedCount);
    Publish(handoff.loaded, loadedCount);
  }
  AwaitAtLeast(handoff.equalised, i, handoff.stop);
  return block;
}
