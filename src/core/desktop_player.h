// What KORA tells the desktop's player controls (host/mpris_bus.h), read from the records
// and owners that hold it: the status from the playback under way (the program's audio
// knows it) and its panel, the track from the current track and the first playlist, the
// position from the play position (the cursor between playbacks), the volume from LVOL
// and RVOL.
#pragma once
#include <cstdint>
#include <string>

#include "host/mpris_bus.h"

class ProgramAudio;

class DesktopPlayer final : public MediaPlayerState {
 public:
  explicit DesktopPlayer(ProgramAudio& audio) : audio(audio) {}

  MediaStatus Status() const override;
  uint64_t TrackKey() const override;
  MediaTrack Track() const override;
  int64_t PositionUs() const override;
  double Volume() const override;

 private:
  ProgramAudio& audio;
};

// A file's name as a file:// URL: absolute, its bytes beyond the plain ones escaped.
std::string FileUrl(const std::string& hostPath);
