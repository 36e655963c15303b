#include "joiner/twine_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

std::string TwinePath() {
  const char* bin = std::getenv("KORA_BIN");
  return std::string(bin ? bin : ".") + "/twine";
}

TwineRun RunTwine(const std::vector<std::string>& args, const std::string& captureDir,
                  rlim_t fileSizeLimit) {
  std::string exe = TwinePath();
  std::string outPath = captureDir + "/stdout", errPath = captureDir + "/stderr";
  std::vector<char*> argv {exe.data()};
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    if (fileSizeLimit != RLIM_INFINITY) {
      std::signal(SIGXFSZ, SIG_IGN);  // kept across exec: writes fail with EFBIG instead
      rlimit limit {fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  TwineRun run;
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  std::vector<uint8_t> out = ReadFileBytes(outPath), err = ReadFileBytes(errPath);
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "twine-test.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(path, error);
}

std::set<std::string> TempDir::Names() const {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.insert(entry.path().filename().string());
  return names;
}

std::vector<uint8_t> MakeWav(uint32_t dataBytes, uint32_t rate, uint16_t channels, uint16_t bits,
                             uint8_t seed) {
  std::vector<uint8_t> wav(44 + static_cast<size_t>(dataBytes));
  auto put = [&](size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  auto tag = [&](size_t at, const char* text) {
    for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<uint8_t>(text[i]);
  };
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  tag(0, "RIFF");
  put(4, 36 + dataBytes, 4);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, channels, 2);
  put(24, rate, 4);
  put(28, rate * align, 4);
  put(32, align, 2);
  put(34, bits, 2);
  tag(36, "data");
  put(40, dataBytes, 4);
  // A pattern that differs from byte to byte and from file to file shows any slip.
  for (uint32_t i = 0; i < dataBytes; ++i) wav[44 + i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
  return wav;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
