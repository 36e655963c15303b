// WAV files as tools write them: the RIFF chunks walked to find "fmt " and "data" wherever
// they stand, and a file of any such layout shown to its readers as the plain one-chunk
// layout (a 44-byte header, then the samples).
#pragma once
#include <cstdint>

#include "host/file_view.h"
#include "wav/wav_header.h"

class DosFile;

// What a file laid out otherwise shows through its view: a plain header, then the samples
// of its data, which the subclass reads.
class PlainWavView : public FileView {
 public:
  size_t ReadAt(uint64_t position, void* buffer, size_t count) final;
  uint64_t Size() final { return WavHeaderBytes + uint64_t {header.DataSize()}; }

 protected:
  void SetHeader(const WavHeader& shown) { header = shown; }
  // Reads up to count bytes of the samples from offset on; offset + count stays inside the
  // header's data size. Fewer where the samples end early.
  virtual size_t ReadData(uint64_t offset, uint8_t* out, size_t count) = 0;

 private:
  WavHeader header;
};

// What the walk found.
struct WavLayout {
  bool hasFormat = false;
  bool hasData = false;
  uint16_t formatTag = 0;  // of an extensible file, its sub-format's tag
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint64_t dataStart = 0;  // offset of the first sample in the file
  uint32_t dataSize = 0;   // the data chunk's size, clamped to what the file holds
};

constexpr uint16_t PcmFormatTag = 1;

// The layout every reader knew: a 16-byte "fmt " chunk at 12 and the "data" chunk at 36.
bool IsOneChunkHeader(const WavHeader& header);

// Walks the chunks of a RIFF WAVE file from its own bytes (DosFile::ReadRaw). False when the
// file is no RIFF WAVE file or lacks a "fmt " or a "data" chunk.
bool WalkWavChunks(DosFile& file, WavLayout& layout);

// 8- or 16-bit PCM, mono or stereo, at a usable rate: samples the readers take as they are.
bool IsPlainPcm(const WavLayout& layout);

// The plain 44-byte header of PCM samples of this format, sized for dataSize bytes.
WavHeader PlainWavHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize);

// The layout of a RIFF WAVE file that is not one-chunk: false for a one-chunk file and for
// one the walk cannot make sense of.
bool WalkChunkedWav(DosFile& file, WavLayout& layout);

// Shows the file from now on through a view: the plain header of the layout's format, then
// its data chunk's bytes, from the view's start.
void ShowDataChunk(DosFile& file, const WavLayout& layout);

// A file of another audio format, known by its first bytes: FLAC, Ogg, AIFF, CAF, W64,
// RF64, MP3. Twine, a WAV joiner, refuses them.
bool IsOtherAudioFormat(DosFile& file);
