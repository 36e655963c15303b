// Small WAV files and text files made in code for the tests.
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

// 44 header bytes as the WavSpec gives them, followed by data (which may be shorter or longer than the
// header's data size says).
std::vector<uint8_t> WavBytes(const WavSpec& spec, const std::vector<uint8_t>& data);
// Data whose header states exactly its length.
std::vector<uint8_t> WavBytes(uint32_t rate, uint16_t channels, uint16_t bits,
                              const std::vector<uint8_t>& data);

// A WAV file's bytes with the header's format tag replaced. 24-bit PCM opens through the
// decoder; with a tag no reader knows, it is a file that nothing recognizes.
constexpr uint16_t UnknownFormatTag = 0x5555;
std::vector<uint8_t> WithFormatTag(std::vector<uint8_t> wav, uint16_t tag);

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
