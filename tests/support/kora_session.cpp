#include "support/kora_session.h"

#include <filesystem>

#include "support/wav_files.h"

KoraSession::KoraSession() : kora(dir / "kora") {
  std::filesystem::copy_file(BinDir() + "/kora", kora);
}

ProgramRun KoraSession::RunHeadless(const std::vector<std::string>& args, const std::string& script) {
  WriteText(dir / "session.script", script);
  std::vector<std::string> all = {"--video=none", "--clock=virtual", "--audio=none", "--script=session.script"};
  all.insert(all.end(), args.begin(), args.end());
  return RunAsIs(all);
}

ProgramRun KoraSession::RunAsIs(const std::vector<std::string>& args, RunOptions options) {
  options.workDir = dir.Path();
  return RunProgram(kora, args, capture.Path(), options);
}
