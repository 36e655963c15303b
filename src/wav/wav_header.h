// The one WAV layout both programs read and write: a 44-byte header (RIFF, a 16-byte
// "fmt " chunk, the "data" chunk header) followed directly by the samples.
#pragma once
#include <array>
#include <cstdint>

class DosFile;
class ReplacingFile;

constexpr int WavHeaderBytes = 44;
// The size fields are 32 bits: no longer file can be described.
constexpr uint64_t MaxWavFileBytes = UINT32_MAX;

// The header exactly as it stands in the file, with the fields at their offsets.
struct WavHeader {
  std::array<uint8_t, WavHeaderBytes> bytes {};

  uint32_t RiffSize() const { return Get32(4); }
  uint16_t FormatTag() const { return Get16(20); }
  uint16_t Channels() const { return Get16(22); }
  uint32_t SampleRate() const { return Get32(24); }
  uint32_t ByteRate() const { return Get32(28); }
  uint16_t BlockAlign() const { return Get16(32); }
  uint16_t BitsPerSample() const { return Get16(34); }
  uint32_t DataSize() const { return Get32(40); }

  void SetRiffSize(uint32_t v) { Set32(4, v); }
  void SetChannels(uint16_t v) { Set16(22, v); }
  void SetSampleRate(uint32_t v) { Set32(24, v); }
  void SetByteRate(uint32_t v) { Set32(28, v); }
  void SetBlockAlign(uint16_t v) { Set16(32, v); }
  void SetBitsPerSample(uint16_t v) { Set16(34, v); }
  void SetDataSize(uint32_t v) { Set32(40, v); }
  // 16-bit stereo at the rate the header holds: what a render and a capture write.
  void SetStereo16() {
    SetChannels(2);
    SetByteRate(SampleRate() * 4);
    SetBlockAlign(4);
    SetBitsPerSample(16);
  }

  uint16_t Get16(int at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
  uint32_t Get32(int at) const {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  }
  void Set16(int at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Set32(int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

enum class WavKind : uint8_t { Stereo16 = 0, Mono16 = 1, Stereo8 = 2, Mono8 = 3, NotRecognized = 4, ReadError = 5 };

// The facts of the file checked last.
struct WavInfo {
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t channels = 0;
  uint32_t dataSize = 0;
  WavKind kind = WavKind::NotRecognized;
  uint8_t blockShift = 0;
  uint16_t blockBytes = 0;
};
extern WavInfo wavInfo;
// The 44 header bytes of the file checked last, as read.
extern WavHeader wavHeaderCopy;

constexpr int BlockFrames = 441;
constexpr int StereoBlockBytes = 1764;

// The lowest sample rate accepted: times are counted in tenths of the rate, so anything
// below would divide by zero.
constexpr uint32_t MinSampleRate = 10;

// Sorts a header into its kind from its tags, its bits/channels pair and a usable rate.
WavKind ClassifyWavHeader(const WavHeader& header);

// Reads 44 bytes from a file positioned at its start, fills wavInfo and the header copy,
// and returns the kind.
WavKind CheckWavHeader(DosFile& file);

// The last step of every writer: sets RIFF size and data size from the file's final size
// and writes the header over the placeholder at the start of the file. False when the
// file is longer than the header can describe, or the write fails.
bool WriteFinalWavHeader(ReplacingFile& out, WavHeader header);
