#include "joiner/twine_runner.h"

std::string TwinePath() { return BinDir() + "/twine"; }

TwineRun RunTwine(const std::vector<std::string>& args, const std::string& captureDir, rlim_t fileSizeLimit) {
  RunOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return RunProgram(TwinePath(), args, captureDir, options);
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
