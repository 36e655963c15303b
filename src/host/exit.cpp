#include "host/exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/files.h"

namespace {

std::vector<ExitHook> exitHooks;
void (*graphicsCloser)() = nullptr;
volatile std::sig_atomic_t stopSignal = 0;
int stopPipe[2] = {-1, -1};  // a byte in it for each signal noted, for waits that poll

void NoteStopSignal(int signal) {
  stopSignal = signal;
  if (stopPipe[1] >= 0) {
    const char note = 1;
    [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &note, 1);
  }
}

// Memory kept back from the start and given up when memory runs out, so that the way out
// (leaving graphics mode, the last message, the exit hooks) has room to run. Large enough
// to be mapped on its own, so that freeing it really returns the space.
constexpr size_t MemoryReserveBytes = 1 << 20;
void* memoryReserve = nullptr;
void (*memoryStop)() = nullptr;

void OutOfMemory() {
  static bool stopping = false;
  std::free(memoryReserve);
  memoryReserve = nullptr;
  if (stopping) std::_Exit(1);  // the way out itself found no memory
  stopping = true;
  memoryStop();
  std::_Exit(1);
}

// Everything the program must do on its way out, once, however it ends.
void RunExitHooks() {
  static bool ran = false;
  if (ran) return;
  ran = true;
  while (!exitHooks.empty()) {
    ExitHook hook = exitHooks.back();
    exitHooks.pop_back();
    hook();
  }
  RemovePendingTemporaries();
  LeaveGraphics();
  std::fflush(stdout);
}

}  // namespace

void AddExitHook(ExitHook hook) { exitHooks.push_back(hook); }

void SetGraphicsCloser(void (*closer)()) { graphicsCloser = closer; }

void LeaveGraphics() {
  if (graphicsCloser) graphicsCloser();
}

[[noreturn]] void ExitProgram(int status) {
  RunExitHooks();
  std::exit(status);
}

void StopWhenMemoryRunsOut(void (*stop)()) {
  memoryStop = stop;
  if (!memoryReserve) memoryReserve = std::malloc(MemoryReserveBytes);
  std::set_new_handler(OutOfMemory);
}

void CatchStopSignals() {
  if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, NoteStopSignal);
}

bool StopSignalPending() { return stopSignal != 0; }

int StopSignalFd() { return stopPipe[0]; }

void CheckStopSignal() {
  int signal = stopSignal;
  if (signal == 0) return;
  RunExitHooks();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
