// Small WAV files and scratch directories made in code for the tests of the track, list,
// configuration and start-up code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavSpec {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;
  uint32_t dataSize = 0;  // as the header states it
};

// 44 header bytes for the spec, followed by data (which may be shorter or longer than the
// header's data size says).
std::vector<uint8_t> WavBytes(const WavSpec& spec, const std::vector<uint8_t>& data);
// Data whose header states exactly its length.
std::vector<uint8_t> WavBytes(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<uint8_t>& data);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// A fresh directory, removed with everything in it by the destructor.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path; }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> Names() const;  // sorted, hidden ones included

 private:
  std::string path;
};
