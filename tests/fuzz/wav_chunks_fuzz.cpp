// Any file through the chunk walk, as the track check and Twine take it: a walked layout
// never reaches past the file, and a PCM file shown through the view reads as a plain
// one-chunk file whose samples are the data chunk's bytes, up to the view's end and no
// further.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "wav/wav_chunks.h"
#include "wav/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteScratch("chunks.wav", data, size);
  DosFile file;
  Require(file.Open(path), "a regular file opens");
  IsOtherAudioFormat(file);
  WavLayout layout;
  if (!WalkChunkedWav(file, layout)) return 0;
  Require(layout.hasFormat && layout.hasData, "a walked file has both chunks");
  Require(layout.dataStart <= size && layout.dataSize <= size - layout.dataStart, "the data lies inside the file");
  if (layout.formatTag != PcmFormatTag) return 0;  // Twine refuses it, the track tries the decoder
  ShowDataChunk(file, layout);
  Require(file.Size() == WavHeaderBytes + uint64_t {layout.dataSize}, "the view's size");
  std::vector<uint8_t> shown(static_cast<size_t>(file.Size()) + 100);
  Require(file.Read(shown.data(), shown.size()) == file.Size(), "the view reads whole, to its end");
  Require(std::memcmp(shown.data() + WavHeaderBytes, data + layout.dataStart, layout.dataSize) == 0,
          "the samples are the data chunk's");
  WavHeader header;
  std::memcpy(header.bytes.data(), shown.data(), WavHeaderBytes);
  Require(IsOneChunkHeader(header) && header.DataSize() == layout.dataSize, "a plain one-chunk header");
  if (IsPlainPcm(layout)) Require(ClassifyWavHeader(header) <= WavKind::Mono8, "plain PCM is a track's kind");
  // A read from anywhere inside stops at the view's end.
  const uint64_t middle = file.Size() / 2;
  file.Seek(middle);
  Require(file.Read(shown.data(), shown.size()) == file.Size() - middle, "a read from the middle");
  Require(file.Position() == file.Size(), "the position at the end");
  return 0;
}
