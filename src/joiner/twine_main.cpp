// Twine: joins two WAV files of the same type into a third one.
#include <cerrno>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/exit.h"
#include "host/files.h"
#include "joiner/join.h"

namespace {

void ShowUsage() {
  ConsoleWriteLine("TWINE ver.1.0");
  ConsoleWriteLine("Usage: Twine in_wav_file1 in_wav_file2 out_wav_file");
  ConsoleWriteLine("       in_wav_files *MUST* be the same type !");
}

// The run time's stop for a heap that ran out.
[[noreturn]] void OutOfMemoryStop() { RuntimeIoError(ENOMEM); }

}  // namespace

int main(int argc, char** argv) {
  StopWhenMemoryRunsOut(OutOfMemoryStop);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // "--" lets names that begin with "--" through, as with kora's host options.
  if (!arguments.empty() && arguments.front() == "--") arguments.erase(arguments.begin());
  if (arguments.size() != 3) {
    ShowUsage();
    ExitProgram(ExitAfterUsage);
  }
  CatchStopSignals();  // a stopped join removes its partial output
  JoinWavFiles(arguments[0], arguments[1], arguments[2]);
  ExitProgram(ExitNormal);
}
