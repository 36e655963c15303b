// Program time. The real clock follows the steady clock from start-up; the virtual clock
// moves only when the program waits, so scripted runs are repeatable to the bit.
#pragma once
#include <cstdint>

enum class ClockKind { Real, Virtual };

void SetClockKind(ClockKind kind);
ClockKind GetClockKind();
// Microseconds since start-up.
uint64_t ProgramTimeUs();
// Moves the virtual clock forward (no effect on the real clock).
void AdvanceVirtualClock(uint64_t us);
