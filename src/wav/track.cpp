/*
 * Holds the current track's state and turns one block of its file into SampleBlock. OpenTrackFile
 * fills CurrentTrack from the header check. ReadBlock then seeks past the header to block p, reads
 * the block into a buffer pre-filled with silence, and decodes it to stereo frames.
 */
#include "wav/track.h"

#include <cstring>

#include "wav/sample_decode.h"
#include "wav/track_file.h"

CurrentTrackRecord CurrentTrack;
StereoFrame SampleBlock[BlockFrames];
uint32_t TotMaxPeaks = 0;

bool ReadBlock(int32_t p) {
  const CurrentTrackRecord& t = CurrentTrack;
  if (p < 0 || static_cast<uint32_t>(p) > t.lastBlock || !t.file.IsOpen()) return false;
  uint16_t blockBytes = t.info.blockBytes;
  CurrentTrack.file.Seek(WavHeaderBytes + static_cast<uint64_t>(p) * blockBytes);
  // What a short file leaves unread converts to silence in every format.
  uint8_t raw[StereoBlockBytes];
  std::memset(raw, SilenceByte(t.info.kind), sizeof raw);
  // The last block holds only the remainder. With dataSize 10000 and blockBytes 1764, lastBlock is
  // 5, and block 5 reads 10000 - 8820 = 1180 bytes. When the remainder is 0, the last block reads
  // nothing and stays all silence.
  size_t n = static_cast<uint32_t>(p) == t.lastBlock ? t.dataSize % blockBytes : blockBytes;
  CurrentTrack.file.Read(raw, n);
  int16_t left[BlockFrames], right[BlockFrames];
  DecodeFrames(t.info.kind, raw, BlockFrames, left, right);
  for (int i = 0; i < BlockFrames; ++i) SampleBlock[i] = {left[i], right[i]};
  return true;
}

bool OpenTrackFile(std::string_view name, WavKind& kind) {
  CurrentTrackRecord& t = CurrentTrack;
  t.file.Close();
  if (!t.file.Open(name)) return false;
  kind = CheckTrackFile(t.file);
  // Kinds ordered after Mono8 are not read as tracks. The file is closed, yet true is returned,
  // which leaves the kind for the caller to judge.
  if (kind > WavKind::Mono8) {
    t.file.Close();
    return true;
  }
  t.info = wavInfo;
  t.header = wavHeaderCopy;
  t.dataSize = wavInfo.dataSize;
  t.lastBlock = t.dataSize / wavInfo.blockBytes;
  return true;
}
