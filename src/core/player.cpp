#include "core/player.h"

#include <memory>

#include "core/main_view.h"
#include "core/memory_blocks.h"
#include "host/drop.h"
#include "host/screen.h"
#include "playback/playback.h"
#include "playlist/playlist.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"

namespace {

PanelMemory panelMemory;

// Playback starts at the block the view shows.
void SeekToCursor() {
  if (!CurrentTrack.file.IsOpen()) return;
  CurrentTrack.file.Seek(WavHeaderBytes + uint64_t {static_cast<uint32_t>(CurrentTrack.position)} * CurrentTrack.info.blockBytes);
}

}  // namespace

void PlayFromMainView() {
  if (!ProgramEngine()) return;  // start-up creates it before the main loop runs
  MouseHide();
  ClearDevice();
  MouseShow();
  ShowTrackInfo();
  for (;;) {
    SeekToCursor();
    auto playback = std::make_unique<Playback>(panelMemory, *ProgramEngine());
    bool ended = playback->PlayTrack();
    playback.reset();
    ReadBlock(CurrentTrack.position);
    if (!ended) break;
    CurrentTrack.index = static_cast<uint8_t>(CurrentTrack.index < firstPlaylist.count ? CurrentTrack.index + 1 : 1);
    CurrentTrack.file.Close();
    LoadTrack(false);
  }
  DiscardDrops();  // files dropped while a track played are not taken
  MainScreen();
  DrawWaveView(Zoom);
}

void PlayForListEditor() {
  if (!ProgramEngine()) return;
  SeekToCursor();
  auto playback = std::make_unique<Playback>(panelMemory, *ProgramEngine());
  playback->PlayTrack();  // the editor plays one track and redraws itself afterwards
  DiscardDrops();
}
