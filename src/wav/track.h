// The current track: the open file of the track shown in the main view, read one view
// block (441 frames) at a time and converted to 16-bit stereo whatever its format.
#pragma once
#include <cstdint>
#include <string_view>

#include "host/files.h"
#include "wav/wav_header.h"

struct CurrentTrackRecord {
  uint8_t index = 0;       // number of the track in the first playlist, 1..count
  DosFile file;            // open from LoadTrack until the track is left
  WavInfo info;            // the file's format
  WavHeader header;        // its 44 header bytes as read
  uint32_t dataSize = 0;   // the header's data size
  uint32_t lastBlock = 0;  // dataSize div blockBytes; valid positions are 0..lastBlock
  int32_t position = 0;    // the view's cursor, a block number
};
extern CurrentTrackRecord CurrentTrack;

struct StereoFrame {
  int16_t left = 0;
  int16_t right = 0;
};
// |s| without overflow: -32768 gives 32768.
inline int32_t SampleMagnitude(int16_t s) { return s < 0 ? -static_cast<int32_t>(s) : s; }

// Samples of the current track at full scale (magnitude 32767 or more), left and right
// counted separately; the peak search counts them, loading a track resets them.
extern uint32_t TotMaxPeaks;

// The block last read by ReadBlock.
extern StereoFrame SampleBlock[BlockFrames];

// Reads block p into SampleBlock. False, with nothing changed, when p lies outside
// 0..lastBlock or no track file is open. Moves the file position.
bool ReadBlock(int32_t p);

// Closes the current file, opens the named one and checks its header. On an accepted
// header the file stays open and info, dataSize and lastBlock describe it; otherwise no
// file is open afterwards. False when the file cannot be opened at all (kind is then
// left alone).
bool OpenTrackFile(std::string_view name, WavKind& kind);
