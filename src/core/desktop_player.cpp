/*
 * Answers the desktop player controls from the current track, the first playlist and the program's
 * audio, working each value out afresh on every call. CurrentEntry gates the track-dependent
 * answers: with no open file, or an index outside 1..count, they give 0 or an empty track. Lengths
 * and positions go from bytes to frames through FrameBytes, then from frames to microseconds at
 * the track's rate. FileUrl turns the track's host path into the URL that is reported.
 */
#include "core/desktop_player.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/program_audio.h"
#include "host/charset.h"
#include "host/files.h"
#include "panel/panel.h"
#include "playback/playback.h"
#include "playlist/playlist.h"
#include "wav/track.h"
#include "wav/track_time.h"

namespace {

// The current track as an entry of the first playlist; nullptr while none is open (between
// a track's close and the next one's open).
const Track* CurrentEntry() {
  if (!CurrentTrack.file.IsOpen() || CurrentTrack.index < 1 || CurrentTrack.index > firstPlaylist.count) {
    return nullptr;
  }
  return &firstPlaylist.tracks[CurrentTrack.index];
}

// Bytes per frame, taken as a block's bytes over its frames. The floor of 1 keeps the divisions
// below from ever dividing by zero.
int64_t FrameBytes() { return std::max<int64_t>(CurrentTrack.info.blockBytes / BlockFrames, 1); }

}  // namespace

MediaStatus DesktopPlayer::Status() const {
  Playback* playback = audio.Playing();
  if (!playback) return MediaStatus::Stopped;
  return playback->ThePanel().Paused() ? MediaStatus::Paused : MediaStatus::Playing;
}

uint64_t DesktopPlayer::TrackKey() const {
  const ::Track* entry = CurrentEntry();
  if (!entry) return 0;
  std::hash<std::string_view> hash;
  // Mixes name, title, index and data size, so the key moves when any of them changes. The index
  // is shifted above the low 32 bits and OR'd with the data size.
  uint64_t key = hash(entry->name) * 31 + hash(entry->title);
  return key * 31 + (uint64_t {CurrentTrack.index} << 32 | CurrentTrack.dataSize) + 1;
}

MediaTrack DesktopPlayer::Track() const {
  MediaTrack track;
  const ::Track* entry = CurrentEntry();
  if (!entry) return track;
  track.number = CurrentTrack.index;
  track.id = "/org/kora/track/" + std::to_string(track.number);
  // An entry with no title is shown by its file's base name.
  track.title = Utf8Text(entry->title.empty() ? BaseName(entry->name) : entry->title);
  track.url = FileUrl(HostPath(entry->name));
  track.lengthUs = MicrosecondsOfFrames(CurrentTrack.dataSize / FrameBytes(), CurrentTrack.info.rate);
  return track;
}

int64_t DesktopPlayer::PositionUs() const {
  if (!CurrentEntry()) return 0;
  // Between playbacks the position is the cursor block times the frames in a block.
  int64_t frame = int64_t {CurrentTrack.position} * BlockFrames;
  if (audio.Playing()) {
    // Where the panel's position bar and time stand: the track file's read position.
    uint64_t position = CurrentTrack.file.Position();
    // During playback the read position includes the WAV header. A position still inside the
    // header counts as frame 0; otherwise, for example, header plus 4000 bytes at 4 bytes a frame
    // gives frame 1000.
    frame = static_cast<int64_t>((std::max<uint64_t>(position, WavHeaderBytes) - WavHeaderBytes) / FrameBytes());
  }
  return MicrosecondsOfFrames(frame, CurrentTrack.info.rate);
}

double DesktopPlayer::Volume() const { return ChannelVolumeFraction(Settings); }

std::string FileUrl(const std::string& hostPath) {
  std::error_code error;
  std::string path = std::filesystem::absolute(hostPath, error).lexically_normal().string();
  // If the path cannot be made absolute, the given path is used as it stands.
  if (error) path = hostPath;
  std::string url = "file://";
  constexpr const char* Hex = "0123456789ABCDEF";
  for (unsigned char c : path) {
    // Letters, digits, '/', '-', '_', '.' and '~' pass through unchanged. Every other byte, each
    // byte of a multibyte character included, becomes %XX in upper-case hex, so a space becomes
    // %20.
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += Hex[c >> 4];
      url += Hex[c & 15];
    }
  }
  return url;
}
