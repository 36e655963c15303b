/*
 * Builds 44-byte PCM WAV headers in little-endian order in front of raw sample data, patches the
 * format tag of such bytes, and reads and writes whole text files through the byte helpers.
 */
#include "support/wav_files.h"

#include "support/support.h"


#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

std::vector<uint8_t> WavBytes(const WavSpec& spec, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> wav(44 + data.size());
  // Writes the low width bytes of value, least significant first, as RIFF requires.
  auto put = [&](size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  std::memcpy(&wav[0], "RIFF", 4);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  std::memcpy(&wav[36], "data", 4);
  // The RIFF size follows the real data length, while the data chunk's size at byte 40 comes from
  // spec.dataSize, so a spec can make the two disagree.
  put(4, 36 + static_cast<uint32_t>(data.size()), 4);
  put(16, 16, 4);
  // Format tag 1, plain PCM, goes at bytes 20 and 21, which WithFormatTag overwrites.
  put(20, 1, 2);
  put(22, spec.channels, 2);
  put(24, spec.rate, 4);
  // For 44100 Hz, 2 channels and 16 bits, the block align is 4 and the byte rate 176400.
  uint32_t align = spec.channels * spec.bits / 8u;
  put(28, spec.rate * align, 4);
  put(32, align, 2);
  put(34, spec.bits, 2);
  put(40, spec.dataSize, 4);
  std::copy(data.begin(), data.end(), wav.begin() + 44);
  return wav;
}

std::vector<uint8_t> WavBytes(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<uint8_t>& data) {
  return WavBytes(WavSpec {rate, channels, bits, static_cast<uint32_t>(data.size())}, data);
}

std::vector<uint8_t> WithFormatTag(std::vector<uint8_t> wav, uint16_t tag) {
  wav[20] = static_cast<uint8_t>(tag);
  wav[21] = static_cast<uint8_t>(tag >> 8);
  return wav;
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
