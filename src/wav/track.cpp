#include "wav/track.h"

#include <cstring>

CurrentTrackRecord CurrentTrack;
StereoFrame SampleBlock[BlockFrames];
uint32_t TotMaxPeaks = 0;

namespace {

int16_t Sample16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

// An unsigned 8-bit sample, 128 as zero, moved to the high byte.
int16_t Sample8(uint8_t byte) { return static_cast<int16_t>((byte ^ 0x80) << 8); }

}  // namespace

bool ReadBlock(int32_t p) {
  const CurrentTrackRecord& t = CurrentTrack;
  if (p < 0 || static_cast<uint32_t>(p) > t.lastBlock || !t.file.IsOpen()) return false;
  uint16_t blockBytes = t.info.blockBytes;
  CurrentTrack.file.Seek(WavHeaderBytes + static_cast<uint64_t>(p) * blockBytes);
  bool eightBit = t.info.kind == Stereo8 || t.info.kind == Mono8;
  // What a short file leaves unread converts to silence in every format.
  uint8_t raw[StereoBlockBytes];
  std::memset(raw, eightBit ? 0x80 : 0, sizeof raw);
  size_t n = static_cast<uint32_t>(p) == t.lastBlock ? t.dataSize % blockBytes : blockBytes;
  CurrentTrack.file.Read(raw, n);
  for (int i = 0; i < BlockFrames; ++i) {
    StereoFrame& frame = SampleBlock[i];
    switch (t.info.kind) {
      case Stereo16:
        frame = {Sample16(raw + 4 * i), Sample16(raw + 4 * i + 2)};
        break;
      case Mono16:
        frame.left = frame.right = Sample16(raw + 2 * i);
        break;
      case Stereo8:
        frame = {Sample8(raw[2 * i]), Sample8(raw[2 * i + 1])};
        break;
      default:  // Mono8
        frame.left = frame.right = Sample8(raw[i]);
        break;
    }
  }
  return true;
}

bool OpenTrackFile(std::string_view name, WavKind& kind) {
  CurrentTrackRecord& t = CurrentTrack;
  t.file.Close();
  if (!t.file.Open(name)) return false;
  kind = CheckWavHeader(t.file);
  if (kind > Mono8) {
    t.file.Close();
    return true;
  }
  t.info = wavInfo;
  t.header = wavHeaderCopy;
  t.dataSize = wavInfo.dataSize;
  t.lastBlock = t.dataSize / wavInfo.blockBytes;
  return true;
}
