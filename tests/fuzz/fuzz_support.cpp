/*
 * Gives each fuzz process one scratch directory, made on the first call to ScratchDir under
 * /dev/shm when it exists and the system temporary directory otherwise, and removed with all its
 * contents at exit. WriteScratch truncates and writes a named file there and aborts through
 * Require if the stream fails. Require prints the failed check to stderr and aborts.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void RemoveScratch() {
  std::error_code error;
  // The error_code overload keeps a failed removal at exit from throwing.
  fs::remove_all(ScratchDir(), error);
}

}  // namespace

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/kora-fuzz.XXXXXX";
    // mkdtemp fills in the XXXXXX suffix in place, so the pattern string itself becomes the
    // directory's path.
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  // Registered only once dir is built, so its destructor was registered first; handlers run in
  // reverse order, and RemoveScratch still sees a live string.
  static const bool registered = (std::atexit(RemoveScratch), true);
  (void)registered;
  return dir;
}

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  // Checked after close, so a failed final flush counts as a failed write too.
  Require(static_cast<bool>(file), "the scratch file is written");
  return path;
}

std::string WriteScratch(const std::string& name, std::string_view text) {
  return WriteScratch(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
