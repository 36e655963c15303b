// A copy of the built kora in a scratch directory of its own (so kora.gf1 goes beside it),
// run as a user would run it, by default headless on the virtual clock from a script.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"

class KoraSession {
 public:
  KoraSession();

  // Writes the script and runs kora headless, on the virtual clock, without sound, in its
  // directory; args are the program's own arguments.
  ProgramRun RunHeadless(const std::vector<std::string>& args, const std::string& script, RunOptions options = {});
  // RunHeadless recording what the card plays into out.wav in the directory.
  ProgramRun RunCaptured(const std::vector<std::string>& args, const std::string& script);
  // Runs kora in its directory with exactly these arguments (host options included).
  ProgramRun RunAsIs(const std::vector<std::string>& args, RunOptions options = {});
  // The same, not waiting for its end (FinishProgram collects it).
  StartedProgram StartAsIs(const std::vector<std::string>& args, RunOptions options = {});
  // kora.gf1 as kora writes it (a first run with args makes it), with the values of these
  // keys replaced ("Q1" -> "1000,10,8,1"). False when the run fails or a key is missing.
  bool EditConfig(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& values);

  TempDir dir, capture;
  std::string kora;
};
