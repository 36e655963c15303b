// Runs the built twine as a child process and collects what it leaves behind.
#pragma once
#include <sys/resource.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TwineRun {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
  std::string out, err;
};

std::string TwinePath();
// captureDir receives the child's stdout and stderr files; fileSizeLimit is the child's
// RLIMIT_FSIZE (with SIGXFSZ ignored, a write past it fails with EFBIG like a full disk).
TwineRun RunTwine(const std::vector<std::string>& args, const std::string& captureDir,
                  rlim_t fileSizeLimit = RLIM_INFINITY);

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
  std::set<std::string> Names() const;

 private:
  std::string path;
};

// A 16-bit stereo WAV of 44 header bytes and dataBytes of patterned data; the sizes in the
// header are those of a well-formed file unless the caller changes them afterwards.
std::vector<uint8_t> MakeWav(uint32_t dataBytes, uint32_t rate, uint16_t channels, uint16_t bits,
                             uint8_t seed);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
