#include "effects/block_pipeline.h"

#include <algorithm>
#include <chrono>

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
  if (parallel) loader = std::thread([this] { LoaderLoop(); });
}

BlockPipeline::~BlockPipeline() {
  if (!loader.joinable()) return;
  // A waiter wakes on a change of the value it waits on: stop, then move it past any wait.
  stop.store(true, std::memory_order_release);
  Publish(finished, UINT32_MAX);
  loader.join();
}

void BlockPipeline::LoadInto(Block& block) {
  block.bytes = engine.LoadSharedStage(LoadMode::Read, false);
  engine.EqualiseLoadedBlock();
  block.view = engine.LoadedBlock();
  block.position = engine.Source().file->Position();
}

void BlockPipeline::LoaderLoop() {
  for (uint32_t j = 1;; ++j) {
    // Block j may load while block j - 1 - ahead is output.
    if (j > ahead + 1 && !AwaitAtLeast(finished, j - 1 - ahead, stop)) return;
    LoadInto(blocks[j % Slots]);
    Publish(loaded, j);
  }
}

BlockPipeline::Block& BlockPipeline::Next() {
  const uint32_t j = ++taken;
  if (!loader.joinable()) {
    LoadInto(blocks[j % Slots]);
    return blocks[j % Slots];
  }
  Publish(finished, j - 1);  // the block handed out before is output
  AwaitAtLeast(loaded, j, stop);
  return blocks[j % Slots];
}
