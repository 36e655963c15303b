// Any file as the current track: the header check, the track's time and the times of its
// blocks, and reading blocks at the start, the middle and the end, as loading and moving
// in the main view do. A header that promises more than the file holds must read as
// silence, never past a buffer. (Drawing is left out: it takes a hundred times longer
// than the rest and sees nothing but sample values, which any file gives.)
#include <algorithm>
#include <cstring>

#include "wav/track_time.h"
#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "playlist/playlist.h"
#include "wav/track.h"
#include "wav/wav_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteScratch("track.wav", data, size);
  WavKind kind = WavKind::NotRecognized;
  {
    DosFile file;
    Require(file.Open(path), "a regular file opens");
    kind = CheckWavHeader(file);
  }
  Require(kind <= WavKind::ReadError, "a known kind");
  Require((kind == WavKind::ReadError) == (size < WavHeaderBytes), "a read error exactly for a short file");
  if (kind > WavKind::Mono8) return 0;
  Require(wavInfo.rate >= MinSampleRate, "an accepted rate can be divided by");
  Require(wavInfo.blockBytes == (StereoBlockBytes >> wavInfo.blockShift), "block bytes follow the kind");

  Track& track = firstPlaylist.tracks[1];
  track.name = path;
  track.title = "fuzz";
  track.time = ComputeTrackTime();
  firstPlaylist.count = 1;
  CurrentTrack.index = 1;
  Require(OpenTrackFile(path, kind) && kind <= WavKind::Mono8, "the same file opens as the track");
  Require(CurrentTrack.lastBlock == CurrentTrack.dataSize / CurrentTrack.info.blockBytes, "last block");
  FormatTrackTime(track.time);

  const int32_t last = static_cast<int32_t>(std::min<uint32_t>(CurrentTrack.lastBlock, INT32_MAX));
  for (int32_t p : {0, 1, last / 2, last - 1, last}) {
    if (p < 0 || p > last) continue;
    Require(ReadBlock(p), "every block up to the last reads");
    CurrentTrack.position = p;
    FormatTrackTime(BlockToTrackTime(p, CurrentTrack.info.rate));
    // Past the file's end a block is silence.
    uint64_t start = WavHeaderBytes + static_cast<uint64_t>(p) * CurrentTrack.info.blockBytes;
    if (start >= size) {
      for (const StereoFrame& frame : SampleBlock) Require(frame.left == 0 && frame.right == 0, "silence past the end");
    }
  }
  StereoFrame before[BlockFrames];
  std::memcpy(before, SampleBlock, sizeof before);
  Require(!ReadBlock(-1) && !ReadBlock(last + 1), "outside the track is refused");
  Require(std::memcmp(before, SampleBlock, sizeof before) == 0, "a refused read changes nothing");
  PlaylistTotalTime();
  CurrentTrack.file.Close();
  return 0;
}
