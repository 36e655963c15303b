// KORA: plays WAV files through the GF1 card with live effects.
#include <string>
#include <vector>

#include "core/startup.h"
#include "host/exit.h"
#include "host/runtime.h"
#include "ui/message_box.h"

int main(int argc, char** argv) {
  StopWhenMemoryRunsOut(LowMemoryExit);
  std::vector<std::string> args = HostStartup(argc, argv, "kora", KoraUsage);
  RunKora(args);
}
