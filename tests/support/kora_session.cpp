/*
 * Runs a private copy of kora inside its own scratch directory, building each command line from
 * fixed host options followed by the test's arguments and handing it to the process helpers with
 * that directory as the working directory. Program output is captured in a second directory, so
 * the scratch directory holds only what kora itself writes. EditConfig relies on RunHeadless to
 * produce kora.gf1 and then rewrites that file in place.
 */
#include "support/kora_session.h"

#include <filesystem>

#include "support/wav_files.h"

// dir is declared before kora, so it already exists when kora's path is built from it.
KoraSession::KoraSession() : kora(dir / "kora") {
  std::filesystem::copy_file(BinDir() + "/kora", kora);
}

ProgramRun KoraSession::RunHeadless(const std::vector<std::string>& args, const std::string& script,
                                    RunOptions options) {
  WriteText(dir / "session.script", script);
  std::vector<std::string> all = {"--video=none", "--clock=virtual", "--audio=none", "--script=session.script"};
  all.insert(all.end(), args.begin(), args.end());
  return RunAsIs(all, std::move(options));
}

ProgramRun KoraSession::RunCaptured(const std::vector<std::string>& args, const std::string& script) {
  // The capture option comes before the test's arguments, and RunHeadless then puts its own host
  // options in front of both.
  std::vector<std::string> all = {"--capture=" + (dir / "out.wav")};
  all.insert(all.end(), args.begin(), args.end());
  return RunHeadless(all, script);
}

ProgramRun KoraSession::RunAsIs(const std::vector<std::string>& args, RunOptions options) {
  // Setting the working directory here makes kora read and write kora.gf1 beside its copy, while
  // stdout and stderr go to the separate capture directory.
  options.workDir = dir.Path();
  return RunProgram(kora, args, capture.Path(), options);
}

StartedProgram KoraSession::StartAsIs(const std::vector<std::string>& args, RunOptions options) {
  options.workDir = dir.Path();
  return StartProgram(kora, args, capture.Path(), options);
}

bool KoraSession::EditConfig(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& values) {
  // kora is run only when no kora.gf1 exists yet, with a script that just presses Esc.
  if (!std::filesystem::exists(dir / "kora.gf1") && RunHeadless(args, "key Esc\n").status != 0) return false;
  std::string text = ReadText(dir / "kora.gf1");
  for (const auto& [key, value] : values) {
    // Anchoring on CRLF stops "Q1" from matching inside "XQ1=". Example: in "\r\nQ1=5,5\r\n", at
    // is 0 and end is 8, so replace(2, 6, ...) swaps "Q1=5,5" for "Q1=1000,10,8,1".
    size_t at = text.find("\r\n" + key + "=");
    // A missing key returns before the write below, so the file stays as kora wrote it.
    if (at == std::string::npos) return false;
    size_t end = text.find_first_of(" \r", at + 2);
    text.replace(at + 2, end - at - 2, key + "=" + value);
  }
  WriteText(dir / "kora.gf1", text);
  return true;
}
