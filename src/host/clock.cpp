/*
 * Keeps program time in microseconds. The real clock reads the steady clock against StartTime; the
 * virtual clock is an atomic counter that only AdvanceVirtualClock moves. ProgramTimeUs reads
 * whichever kind SetClockKind last chose.
 */
#include "host/clock.h"

#include <atomic>
#include <chrono>

namespace {

ClockKind clockKind = ClockKind::Real;
const auto StartTime = std::chrono::steady_clock::now();
// Read from the audio thread too, hence atomic.
std::atomic<uint64_t> virtualTimeUs {0};

}  // namespace

void SetClockKind(ClockKind kind) { clockKind = kind; }
ClockKind GetClockKind() { return clockKind; }

uint64_t ProgramTimeUs() {
  if (clockKind == ClockKind::Virtual) return virtualTimeUs.load();
  auto elapsed = std::chrono::steady_clock::now() - StartTime;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void AdvanceVirtualClock(uint64_t us) {
  if (clockKind == ClockKind::Virtual) virtualTimeUs += us;
}
