#include "joiner/twine_runner.h"

#include "support/wav_files.h"

std::string TwinePath() { return BinDir() + "/twine"; }

TwineRun RunTwine(const std::vector<std::string>& args, const std::string& captureDir, rlim_t fileSizeLimit) {
  RunOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return RunProgram(TwinePath(), args, captureDir, options);
}

std::vector<uint8_t> MakeWav(uint32_t dataBytes, uint32_t rate, uint16_t channels, uint16_t bits,
                             uint8_t seed) {
  // A pattern that differs from byte to byte and from file to file shows any slip.
  std::vector<uint8_t> data(dataBytes);
  for (uint32_t i = 0; i < dataBytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
  return WavBytes(rate, channels, bits, data);
}
