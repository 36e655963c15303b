// What the header check accepts, refuses and records.
#include <gtest/gtest.h>

#include "host/files.h"
#include "support/wav_files.h"
#include "support/support.h"
#include "wav/wav_header.h"

namespace {

// The input must hold at least WavHeaderBytes bytes; only that prefix is copied.
WavHeader HeaderOf(const std::vector<uint8_t>& bytes) {
  WavHeader header;
  std::copy(bytes.begin(), bytes.begin() + WavHeaderBytes, header.bytes.begin());
  return header;
}

}  // namespace

TEST(WavHeaderCheck, ClassifiesByBitsChannelsTagsAndRate) {
  struct Case {
    uint16_t bits, channels;
    uint32_t rate;
    WavKind kind;
  } cases[] = {
      {16, 2, 44100, WavKind::Stereo16}, {16, 1, 22050, WavKind::Mono16}, {8, 2, 11025, WavKind::Stereo8}, {8, 1, 8000, WavKind::Mono8},
      {24, 2, 44100, WavKind::NotRecognized}, {16, 3, 44100, WavKind::NotRecognized}, {16, 0, 44100, WavKind::NotRecognized},
      {32, 1, 44100, WavKind::NotRecognized},
      // Times are counted in tenths of the rate: below 10 Hz they would divide by zero.
      {16, 2, 0, WavKind::NotRecognized}, {16, 2, 9, WavKind::NotRecognized}, {16, 2, 10, WavKind::Stereo16},
      {16, 2, 96000, WavKind::Stereo16},
  };
  for (const Case& c : cases) {
    // Empty data makes the bytes the header alone.
    WavHeader header = HeaderOf(WavBytes(c.rate, c.channels, c.bits, {}));
    EXPECT_EQ(ClassifyWavHeader(header), c.kind) << c.bits << " bits, " << c.channels << " ch, " << c.rate;
  }
}

TEST(WavHeaderCheck, OnlyTheThreeTagsAreChecked) {
  std::vector<uint8_t> bytes = WavBytes(44100, 2, 16, {});
  WavHeader header = HeaderOf(bytes);
  // Offset 20 is the format tag and 36 the "data" tag. Neither one, nor the byte rate or block
  // align, changes the result.
  header.Set16(20, 3);                         // format tag: not PCM
  header.bytes[36] = 'L';                      // "data" tag
  header.SetByteRate(1);
  header.SetBlockAlign(7);
  EXPECT_EQ(ClassifyWavHeader(header), WavKind::Stereo16);
  for (int at : {0, 3, 8, 11, 12, 15}) {
    WavHeader broken = HeaderOf(bytes);
    // XOR 0x20 flips a letter's case (and turns the space at 15 into a zero byte), so the RIFF tag
    // at 0 to 3, WAVE at 8 to 11 and "fmt " at 12 to 15 are compared exactly.
    broken.bytes[at] ^= 0x20;
    EXPECT_EQ(ClassifyWavHeader(broken), WavKind::NotRecognized) << "tag byte " << at;
  }
}

TEST(WavHeaderCheck, FillsWavInfoAndTheHeaderCopy) {
  TempDir dir;
  struct Case {
    uint16_t bits, channels;
    uint8_t shift;
    uint16_t blockBytes;
  } cases[] = {{16, 2, 0, 1764}, {16, 1, 1, 882}, {8, 2, 1, 882}, {8, 1, 2, 441}};
  for (const Case& c : cases) {
    // The stated size 123456 is far more than the three data bytes, so dataSize is recorded as the
    // header gives it, not checked against the file length.
    std::vector<uint8_t> bytes = WavBytes(WavSpec {22050, c.channels, c.bits, 123456}, {1, 2, 3});
    WriteFileBytes(dir / "a.wav", bytes);
    DosFile file;
    ASSERT_TRUE(file.Open(dir / "a.wav"));
    EXPECT_LE(CheckWavHeader(file), WavKind::Mono8);
    EXPECT_EQ(wavInfo.rate, 22050u);
    EXPECT_EQ(wavInfo.bits, c.bits);
    EXPECT_EQ(wavInfo.channels, c.channels);
    EXPECT_EQ(wavInfo.dataSize, 123456u);
    EXPECT_EQ(wavInfo.blockShift, c.shift);
    EXPECT_EQ(wavInfo.blockBytes, c.blockBytes);
    EXPECT_TRUE(std::equal(wavHeaderCopy.bytes.begin(), wavHeaderCopy.bytes.end(), bytes.begin()));
  }
}

TEST(WavHeaderCheck, ShortFilesAreReadErrors) {
  TempDir dir;
  // Any file shorter than the header, empty included, is a ReadError rather than NotRecognized.
  for (size_t size : {0, 3, 20, 43}) {
    std::vector<uint8_t> bytes = WavBytes(44100, 2, 16, {});
    bytes.resize(size);
    WriteFileBytes(dir / "short.wav", bytes);
    DosFile file;
    ASSERT_TRUE(file.Open(dir / "short.wav"));
    EXPECT_EQ(CheckWavHeader(file), WavKind::ReadError) << size << " bytes";
  }
}
