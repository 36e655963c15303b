#include "host/exit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/files.h"

namespace {

std::vector<ExitHook> exitHooks;
void (*graphicsCloser)() = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

void NoteStopSignal(int signal) { stopSignal = signal; }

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

void CatchStopSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, NoteStopSignal);
}

void CheckStopSignal() {
  int signal = stopSignal;
  if (signal == 0) return;
  RunExitHooks();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
