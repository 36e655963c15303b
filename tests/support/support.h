// What the whole-program tests share: running a built program as a child process, and
// scratch directories.
#pragma once
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
  bool timedOut = false;  // killed after RunOptions::timeoutSeconds
  std::string out, err;
};

struct RunOptions {
  std::string workDir;                   // the child's current directory; empty: ours
  std::vector<std::string> environment;  // NAME=VALUE set for the child; "NAME" alone unsets it
  rlim_t fileSizeLimit = RLIM_INFINITY;  // with SIGXFSZ ignored, a longer write fails like a full disk
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // bytes of memory the child may map (ulimit -v)
  // When we are root, the child runs as the user nobody, whom permissions bind; that user must
  // be able to reach the program (ReachableProgram, or KoraSession's copy of kora).
  bool asNobody = false;
  int timeoutSeconds = 120;  // a child that hangs is killed, so the test fails instead of hanging
  bool ownProcessGroup = false;  // the child leads a process group (kill(-pid) ends it and its own children)
};

// What "nobody" may do is what a user may: true when the tests run as root, so that
// RunOptions::asNobody is needed to meet file permissions.
bool RunningAsRoot();

// The directory of the built programs (KORA_BIN, set by the test registration).
std::string BinDir();
// Runs exe with args and collects its exit status and output; captureDir holds the output
// files meanwhile.
ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& captureDir,
                      const RunOptions& options = {});

// The same in two halves, for a test that talks to the program while it runs: the child
// started, then waited for (killed after timeoutSeconds from the start) and collected.
struct StartedProgram {
  int pid = -1;
  std::string captureDir;
  int timeoutSeconds = 120;
  long long startMs = 0;  // steady clock
};
StartedProgram StartProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& captureDir,
                            const RunOptions& options = {});
ProgramRun FinishProgram(const StartedProgram& started);
// Whether the child has not ended yet (it is not collected by this look).
bool ProgramRunning(const StartedProgram& started);

// A fresh directory under the system's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path; }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // Every name in the directory, hidden ones (a left-over temporary) included.
  std::vector<std::string> Names() const;  // sorted

 private:
  std::string path;
};

// A copy of a built program (BinDir()/name) in a scratch directory that every user may enter,
// for runs as another user (RunOptions::asNobody): the build tree may lie under a directory
// only its owner can reach, wherever the checkout was cloned.
class ReachableProgram {
 public:
  explicit ReachableProgram(const std::string& name);
  const std::string& Path() const { return path; }

 private:
  TempDir dir;
  std::string path;
};

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
