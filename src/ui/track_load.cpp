#include "ui/track_load.h"

#include <algorithm>

#include "config/settings.h"
#include "config/settings_table.h"
#include "playlist/playlist.h"
#include "ui/message_box.h"
#include "wav/track.h"

namespace {

// Opens entry index as the current track; the message to show when it cannot be used.
const char* TryEntry(int index) {
  WavKind kind = WavKind::NotRecognized;
  if (!OpenTrackFile(firstPlaylist.tracks[index].name, kind)) return CantOpenFileText;
  return HeaderProblemText(kind);
}

// The entry was accepted when it entered the list, but its file may have gone or changed
// since. Then the nearest entry in the direction of the move that still opens becomes
// current, so that nothing is ever read from a closed file and a step back stays a step back.
void OpenCurrentEntry(int direction) {
  int count = firstPlaylist.count;
  if (count == 0) FailureExit(NoPlayableTrackText);
  int index = std::clamp<int>(CurrentTrack.index, 1, count);
  const char* problem = TryEntry(index);
  if (!problem) {
    CurrentTrack.index = static_cast<uint8_t>(index);
    return;
  }
  MessageBox(problem);
  for (int step = 1; step < count; ++step) {
    int candidate = ((index - 1 + direction * step) % count + count) % count + 1;
    if (!TryEntry(candidate)) {
      CurrentTrack.index = static_cast<uint8_t>(candidate);
      return;
    }
  }
  FailureExit(NoPlayableTrackText);
}

void StartAtFirstBlock() {
  CurrentTrack.position = 0;
  TotMaxPeaks = 0;
  ReadBlock(0);
}

}  // namespace

const char* HeaderProblemText(WavKind kind) {
  if (kind == WavKind::NotRecognized) return "File not recognized !!!";
  if (kind == WavKind::ReadError) return "File read error !!!";
  return nullptr;
}

uint16_t FrequencyOfRate(uint32_t rate) {
  const Limits& range = FindSetting("FR")->range;
  return static_cast<uint16_t>(std::clamp<uint32_t>(rate, range.min, range.max));
}

void LoadTrack(int8_t direction) {
  OpenCurrentEntry(direction < 0 ? -1 : 1);
  Settings.FR = FrequencyOfRate(CurrentTrack.info.rate);
  StartAtFirstBlock();
}

void SwitchTrack(int8_t step) {
  int index = CurrentTrack.index + step;
  CurrentTrack.index = static_cast<uint8_t>(std::clamp<int>(index, 1, std::max<int>(firstPlaylist.count, 1)));
  OpenCurrentEntry(step < 0 ? -1 : 1);
  Settings.FR = FrequencyOfRate(CurrentTrack.info.rate);
  StartAtFirstBlock();
}
