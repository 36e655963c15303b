#include "core/player.h"

#include <memory>

#include "core/main_view.h"
#include "core/program_audio.h"
#include "host/drop.h"
#include "host/screen.h"
#include "playback/playback.h"
#include "playlist/playlist.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"

namespace {

// Playback starts at the block the view shows.
void SeekToCursor() {
  if (!CurrentTrack.file.IsOpen()) return;
  CurrentTrack.file.Seek(WavHeaderBytes + uint64_t {static_cast<uint32_t>(CurrentTrack.position)} * CurrentTrack.info.blockBytes);
}

// Plays the current track, known to the program's audio as the playback under way. True
// when the track's data ended.
bool PlayOnce(ProgramAudio& audio, bool& quit) {
  SeekToCursor();
  auto playback = std::make_unique<Playback>(audio.Panel(), audio.Engine());
  audio.SetPlaying(playback.get());
  bool ended = playback->PlayTrack();
  audio.SetPlaying(nullptr);
  quit = playback->ThePanel().quitRequest;
  return ended;
}

}  // namespace

bool PlayFromMainView(ProgramAudio& audio) {
  MouseHide();
  ClearDevice();
  MouseShow();
  ShowTrackInfo();
  bool quit = false;
  for (;;) {
    bool ended = PlayOnce(audio, quit);
    ReadBlock(CurrentTrack.position);
    if (!ended) break;
    CurrentTrack.index = static_cast<uint8_t>(CurrentTrack.index < firstPlaylist.count ? CurrentTrack.index + 1 : 1);
    CurrentTrack.file.Close();
    LoadTrack();
    audio.FollowCurrentTrack();
    ShowTrackInfo();
  }
  DiscardDrops();  // files dropped while a track played are not taken
  MainScreen();
  DrawWaveView(Zoom);
  return quit;
}

void PlayForListEditor(ProgramAudio& audio) {
  audio.FollowCurrentTrack();
  // The editor plays one track and redraws itself afterwards. The desktop's Quit only
  // stops it here: the editor takes no commands.
  bool quit = false;
  PlayOnce(audio, quit);
  DiscardDrops();
}
