/*
 * Runs a built program as a child process with fork and exec, redirecting its stdout and stderr
 * into files under a capture directory. FinishProgram reads these files back and deletes them once
 * the child ends or is killed at its deadline. StartProgram records the start time and timeout in
 * StartedProgram, which FinishProgram and ProgramRunning then use; RunProgram simply calls both
 * halves in a row. TempDir gives each test a directory that is removed on destruction, and
 * ReachableProgram opens one to every user for runs as nobody. The file helpers read and write
 * whole files as bytes.
 */
#include "support/support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

bool RunningAsRoot() { return geteuid() == 0; }

std::string BinDir() {
  const char* bin = std::getenv("KORA_BIN");
  // Without KORA_BIN, the programs are looked for in the current directory.
  return bin ? bin : ".";
}

namespace {

// The steady clock cannot jump with the wall clock, so deadlines measured with it hold.
long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

StartedProgram StartProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& captureDir,
                            const RunOptions& options) {
  std::string outPath = captureDir + "/.stdout", errPath = captureDir + "/.stderr";
  // execv takes non-const char pointers, so the arguments are copied into strings that live until
  // the exec. argv[0] is the executable's path, and the list ends with a null pointer.
  std::vector<std::string> copies {exe};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  StartedProgram started;
  started.captureDir = captureDir;
  started.timeoutSeconds = options.timeoutSeconds;
  started.startMs = SteadyMs();
  pid_t child = fork();
  if (child == 0) {
    // The output files are opened before the chdir below, so a relative captureDir is resolved
    // against the parent's directory. Exit status 127 marks any setup failure in the child.
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(127);
    if (options.ownProcessGroup) setpgid(0, 0);
    for (const std::string& setting : options.environment) {
      size_t equals = setting.find('=');
      if (equals == std::string::npos) {
        unsetenv(setting.c_str());
      } else {
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      }
    }
    if (options.fileSizeLimit != RLIM_INFINITY) {
      std::signal(SIGXFSZ, SIG_IGN);  // kept across exec: writes fail with EFBIG instead
      rlimit limit {options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit != RLIM_INFINITY) {
      rlimit limit {options.addressSpaceLimit, options.addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    // Supplementary groups are dropped first, then the group, then the user: once the user id is
    // no longer root, the other two calls would be refused.
    if (options.asNobody && geteuid() == 0) {
      constexpr uid_t Nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(127);
    }
    // execv returns only on failure, and the message then goes into the redirected stderr file.
    execv(exe.c_str(), argv.data());
    dprintf(2, "cannot run %s: %s\n", exe.c_str(), std::strerror(errno));  // in run.err
    _exit(127);
  }
  started.pid = child;
  return started;
}

bool ProgramRunning(const StartedProgram& started) {
  siginfo_t info {};
  // WNOWAIT leaves the child unreaped for FinishProgram, and si_pid stays 0 while the child has
  // not ended. A failed waitid, such as for a child already collected, counts as not running.
  return waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

ProgramRun FinishProgram(const StartedProgram& started) {
  pid_t child = started.pid;
  int wstatus = 0;
  ProgramRun run;
  // The deadline counts from the start, not from this call: a startMs of 5000 with 120 seconds
  // gives 125000.
  const long long deadline = started.startMs + 1000LL * started.timeoutSeconds;
  // This polls every 2 ms instead of blocking so that the deadline can be checked.
  while (waitpid(child, &wstatus, WNOHANG) == 0) {
    if (SteadyMs() > deadline) {
      kill(child, SIGKILL);
      // The blocking wait reaps the killed child, whose run then reports SIGKILL as its signal and
      // leaves status at -1.
      waitpid(child, &wstatus, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  std::string outPath = started.captureDir + "/.stdout", errPath = started.captureDir + "/.stderr";
  std::vector<uint8_t> out = ReadFileBytes(outPath), err = ReadFileBytes(errPath);
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  // Removing the files leaves no output files in the capture directory after the run.
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& captureDir,
                      const RunOptions& options) {
  return FinishProgram(StartProgram(exe, args, captureDir, options));
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kora-test.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the pattern's own buffer is passed and then
  // kept as the path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overloads keep the destructor from throwing. Owner permissions are added first
  // because a directory its owner cannot read or enter cannot be emptied.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);  // a test may have locked it
  fs::remove_all(path, error);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ReachableProgram::ReachableProgram(const std::string& name) : path(dir / name) {
  fs::copy_file(BinDir() + "/" + name, path);
  // The directory becomes mode 0755, so nobody can enter it and reach the copy.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failure to open or write throws instead of leaving a short file unnoticed.
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // Opening at the end makes tellg give the size; a file that cannot be opened gives an empty
  // vector.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  // tellg returns -1 on failure, and the max turns that into a size of 0.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(file.tellg(), 0)));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The vector shrinks to what was actually read if the file turned out shorter.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}
