/*
 * Runs a per-channel job for both channels of each block. With parallel, the left runs on the
 * caller's thread and the right on a helper thread. posted counts the blocks handed out and
 * finished the last one the helper completed, so Run returns only once both channels are done.
 * Without a helper, Run does both in turn.
 */
#include "effects/channel_pair.h"

namespace {

constexpr uint32_t Quit = UINT32_MAX;
// A block's channel takes some tens of microseconds: waiting that long by spinning costs
// less than putting the thread to sleep and waking it again.
constexpr int SpinTries = 20000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until value differs from old, first spinning, then sleeping through the atomic wait.
void AwaitChange(const std::atomic<uint32_t>& value, uint32_t old) {
  for (int i = 0; i < SpinTries; ++i) {
    if (value.load(std::memory_order_acquire) != old) return;
    CpuRelax();
  }
  while (value.load(std::memory_order_acquire) == old) value.wait(old, std::memory_order_acquire);
}

}  // namespace

ChannelPair::ChannelPair(std::function<void(Channel)> job, bool parallel) : work(std::move(job)) {
  if (parallel) helper = std::thread([this] { HelperLoop(); });
}

ChannelPair::~ChannelPair() {
  if (!helper.joinable()) return;
  posted.store(Quit, std::memory_order_release);
  posted.notify_one();
  helper.join();
}

void ChannelPair::HelperLoop() {
  uint32_t seen = 0;
  for (;;) {
    AwaitChange(posted, seen);
    // The current posted is read after the change, so a Quit stored meanwhile is seen and ends the
    // loop.
    seen = posted.load(std::memory_order_acquire);
    if (seen == Quit) return;
    work(Channel::Right);
    finished.store(seen, std::memory_order_release);
    finished.notify_one();
  }
}

void ChannelPair::Run() {
  if (!helper.joinable()) {
    work(Channel::Left);
    work(Channel::Right);
    return;
  }
  // Block numbers start at 1, and finished holds block - 1 until the helper completes this block.
  const uint32_t block = posted.load(std::memory_order_relaxed) + 1;
  posted.store(block, std::memory_order_release);
  posted.notify_one();
  work(Channel::Left);
  AwaitChange(finished, block - 1);
}
