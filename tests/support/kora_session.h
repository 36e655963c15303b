// A copy of the built kora in a scratch directory of its own (so kora.gf1 goes beside it),
// run as a user would run it, by default headless on the virtual clock from a script.
#pragma once
#include <string>
#include <vector>

#include "support/support.h"

class KoraSession {
 public:
  KoraSession();

  // Writes the script and runs kora headless, on the virtual clock, without sound, in its
  // directory; args are the program's own arguments.
  ProgramRun RunHeadless(const std::vector<std::string>& args, const std::string& script);
  // Runs kora in its directory with exactly these arguments (host options included).
  ProgramRun RunAsIs(const std::vector<std::string>& args, RunOptions options = {});

  TempDir dir, capture;
  std::string kora;
};
