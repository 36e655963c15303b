#include "host/exit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/files.h"

namespace {

std::vector<ExitHook> exitHooks;
void (*graphicsCloser)() = nullptr;

}  // namespace

void AddExitHook(ExitHook hook) { exitHooks.push_back(hook); }

void SetGraphicsCloser(void (*closer)()) { graphicsCloser = closer; }

void LeaveGraphics() {
  if (graphicsCloser) graphicsCloser();
}

[[noreturn]] void ExitProgram(int status) {
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    while (!exitHooks.empty()) {
      ExitHook hook = exitHooks.back();
      exitHooks.pop_back();
      hook();
    }
    RemovePendingTemporaries();
    LeaveGraphics();
  }
  std::fflush(stdout);
  std::exit(status);
}
