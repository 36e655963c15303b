/*
 * Finds the format and data chunks of RIFF WAVE files in any chunk order, and shows such files
 * through a view shaped like a plain one-chunk WAV. WalkWavChunks walks the chunks from offset 12.
 * It reads the first usable "fmt " chunk with ReadFormat and notes the first data chunk's start
 * and clamped size. WalkChunkedWav leaves files already in the one-chunk layout alone.
 * ShowDataChunk installs a DataChunkView, whose ReadAt serves the header built by PlainWavHeader
 * followed by the data chunk's bytes. IsOtherAudioFormat recognises other audio files by their
 * first bytes.
 */
#include "wav/wav_chunks.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/files.h"

namespace {

// The tag of an extensible fmt chunk, whose real format tag lies in its sub-format GUID.
constexpr uint16_t ExtensibleFormatTag = 0xFFFE;
// A walk gives up after this many chunks: a file of endless empty chunks is no WAV file.
constexpr int MaxChunks = 4096;
// The extensible "fmt " chunk: its size, and where its sub-format's GUID stands.
constexpr uint32_t ExtensibleFormatBytes = 40;
constexpr int SubFormatAt = 24;
// The sub-format GUIDs of the wave formats end in the same 14 bytes; the first two hold
// the format tag.
constexpr uint8_t WaveGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The data a plain header can describe.
constexpr uint64_t MaxPlainDataBytes = MaxWavFileBytes - WavHeaderBytes;

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// Reads up to 40 bytes of the fmt body. Fewer than 16 leave hasFormat false, so a later fmt chunk
// can still be taken. An extensible chunk's tag is replaced by the GUID's tag only when all 40
// bytes were read and the GUID ends in the wave tail.
void ReadFormat(DosFile& file, uint64_t at, uint32_t size, WavLayout& layout) {
  uint8_t fmt[ExtensibleFormatBytes] = {};
  size_t got = file.ReadRaw(at, fmt, std::min<uint32_t>(size, ExtensibleFormatBytes));
  if (got < 16) return;
  layout.hasFormat = true;
  layout.formatTag = Get16(fmt);
  layout.channels = Get16(fmt + 2);
  layout.rate = Get32(fmt + 4);
  layout.bits = Get16(fmt + 14);
  if (layout.formatTag == ExtensibleFormatTag && got == ExtensibleFormatBytes &&
      std::memcmp(fmt + SubFormatAt + 2, WaveGuidTail, sizeof WaveGuidTail) == 0) {
    layout.formatTag = Get16(fmt + SubFormatAt);
  }
}

// The plain layout of a walked file: the data chunk's bytes behind the plain header.
class DataChunkView : public PlainWavView {
 public:
  DataChunkView(DosFile& file, const WavLayout& layout) : file(file), dataStart(layout.dataStart) {
    SetHeader(PlainWavHeader(layout.channels, layout.rate, layout.bits, layout.dataSize));
  }

 private:
  // Offset 0 is the first byte of the data chunk's body.
  size_t ReadData(uint64_t offset, uint8_t* out, size_t count) override {
    return file.ReadRaw(dataStart + offset, out, count);
  }

  DosFile& file;
  uint64_t dataStart;
};

}  // namespace

// Serves the first header bytes from the built header and the rest from ReadData, clamped to
// Size(). Reading 100 bytes at position 40 copies 4 header bytes, then asks ReadData for 96 bytes
// from data offset 0.
size_t PlainWavView::ReadAt(uint64_t position, void* buffer, size_t count) {
  const uint64_t size = Size();
  if (position >= size) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, size - position));
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  if (position < WavHeaderBytes) {
    done = std::min<size_t>(count, WavHeaderBytes - position);
    std::memcpy(out, header.bytes.data() + position, done);
    position += done;
  }
  if (done < count) done += ReadData(position - WavHeaderBytes, out + done, count - done);
  return done;
}

bool IsOneChunkHeader(const WavHeader& header) {
  // Means an fmt body of exactly 16 bytes followed directly by the data chunk at byte 36.
  return header.Get32(16) == 16 && std::memcmp(&header.bytes[36], "data", 4) == 0;
}

bool WalkWavChunks(DosFile& file, WavLayout& layout) {
  layout = WavLayout {};
  const uint64_t fileSize = file.RawSize();
  uint8_t riff[12];
  if (file.ReadRaw(0, riff, sizeof riff) < sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return false;
  }
  uint64_t at = sizeof riff;
  // Stops after MaxChunks chunks, at the file's end, or when a chunk head cannot be read whole.
  for (int chunk = 0; chunk < MaxChunks && at + 8 <= fileSize; ++chunk) {
    uint8_t head[8];
    if (file.ReadRaw(at, head, sizeof head) < sizeof head) break;
    const uint32_t size = Get32(head + 4);
    const uint64_t body = at + sizeof head;
    if (std::memcmp(head, "fmt ", 4) == 0 && !layout.hasFormat) {
      ReadFormat(file, body, size, layout);
    } else if (std::memcmp(head, "data", 4) == 0 && !layout.hasData) {
      layout.hasData = true;
      layout.dataStart = body;
      // The size is clamped to what the file holds past the body and to what a plain header can
      // describe. A body past the file's end gives 0.
      layout.dataSize = static_cast<uint32_t>(std::min({uint64_t {size}, fileSize - std::min(body, fileSize), MaxPlainDataBytes}));
    }
    // Returns as soon as both chunks are seen, so chunks after them are never read, and an fmt
    // chunk after the data chunk is still found.
    if (layout.hasFormat && layout.hasData) return true;
    // A chunk of size 9 at offset 12 moves the walk to 12 + 8 + 9 + 1 = 30.
    at = body + size + (size & 1);  // chunks of odd size are padded to an even one
  }
  return false;
}

bool IsPlainPcm(const WavLayout& layout) {
  return layout.formatTag == PcmFormatTag && (layout.bits == 8 || layout.bits == 16) &&
         (layout.channels == 1 || layout.channels == 2) && layout.rate >= MinSampleRate;
}

WavHeader PlainWavHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize) {
  WavHeader header;
  std::memcpy(&header.bytes[0], "RIFF", 4);
  std::memcpy(&header.bytes[8], "WAVEfmt ", 8);
  header.Set32(16, 16);
  header.Set16(20, PcmFormatTag);
  header.SetChannels(channels);
  header.SetSampleRate(rate);
  // Two channels of 16 bits make 4 bytes per frame, so the byte rate at 44100 Hz is 176400.
  const uint16_t frameBytes = static_cast<uint16_t>(uint32_t {channels} * bits / 8);
  header.SetByteRate(rate * frameBytes);
  header.SetBlockAlign(frameBytes);
  header.SetBitsPerSample(bits);
  std::memcpy(&header.bytes[36], "data", 4);
  header.SetDataSize(dataSize);
  // The RIFF size counts everything after its own 8 bytes: 36 + dataSize.
  header.SetRiffSize(static_cast<uint32_t>(WavHeaderBytes - 8 + uint64_t {dataSize}));
  return header;
}

bool WalkChunkedWav(DosFile& file, WavLayout& layout) {
  WavHeader header;
  // A file whose first bytes already form the one-chunk layout needs no view, so it gives false. A
  // short read falls through to the walk.
  if (file.ReadRaw(0, header.bytes.data(), WavHeaderBytes) == WavHeaderBytes && IsOneChunkHeader(header)) return false;
  return WalkWavChunks(file, layout);
}

void ShowDataChunk(DosFile& file, const WavLayout& layout) {
  file.SetView(std::make_unique<DataChunkView>(file, layout));
}

bool IsOtherAudioFormat(DosFile& file) {
  uint8_t b[8] = {};
  if (file.ReadRaw(0, b, sizeof b) < 4) return false;
  // Signatures of FLAC, Ogg, AIFF (FORM), CAF, Wave64 (riff) and RF64 files.
  for (const char* magic : {"fLaC", "OggS", "FORM", "caff", "riff", "RF64"}) {
    if (std::memcmp(b, magic, 4) == 0) return true;
  }
  // An ID3v2 tag, which commonly opens MP3 files.
  if (std::memcmp(b, "ID3", 3) == 0) return true;
  // An MPEG audio frame's header: the sync bits, a layer, a usable bit rate and sample rate.
  return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0 && (b[2] >> 4) != 0x0F && ((b[2] >> 2) & 3) != 3;
}
