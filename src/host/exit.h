// The program's end: exit hooks, and leaving graphics mode before a last message. Kept
// apart from the window code so that console programs link without it.
#pragma once

// Exit statuses: a normal end (also after --help), an error stop, a usage text shown for a
// wrong command line, and an input script that ran out while the program waited for input.
constexpr int ExitNormal = 0;
constexpr int ExitAfterError = 1;
constexpr int ExitAfterUsage = 2;
constexpr int ExitScriptStuck = 3;

// Exit hooks run in reverse order of registration when the program ends by ExitProgram,
// by closing the window, or by the end of an input script.
using ExitHook = void (*)();
void AddExitHook(ExitHook hook);
[[noreturn]] void ExitProgram(int status);

// Memory running out anywhere (a failed allocation) calls stop, which ends the program
// with its own message instead of the C++ run time's abort.
void StopWhenMemoryRunsOut(void (*stop)());

// Ctrl-C, Ctrl-\, SIGTERM and SIGHUP are noted, and CheckStopSignal (called from the program's
// loops) then ends the program through the exit hooks, so no temporary file or unfinished
// capture is left, and finally by the signal itself.
void CatchStopSignals();
void CheckStopSignal();
// Whether a stop signal has arrived, for a loop that must wind its own work down (other
// threads) before CheckStopSignal ends the program.
bool StopSignalPending();
// Readable once a stop signal has arrived (-1 before CatchStopSignals): a wait that polls
// descriptors includes it, so that a signal ends the wait whichever thread it came to.
int StopSignalFd();

// Graphics mode registers how it is left; LeaveGraphics does that if it is open.
void SetGraphicsCloser(void (*closer)());
void LeaveGraphics();
