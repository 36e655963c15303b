// Enter in the list editor: the highlighted track becomes the current track and plays
// with the control panel; the editor goes on with the track current afterwards.
#include "core/track_load.h"
#include "host/screen.h"
#include "list_editor/list_editor.h"
#include "ui/toolkit.h"
#include "wav/track.h"

int PlayFromList(int track) {
  CurrentTrack.file.Close();
  MouseHide();
  ClearDevice();
  MouseShow();
  CurrentTrack.index = static_cast<uint8_t>(track);
  LoadTrack(false);
  // PlayTrack() belongs here; until the player exists the track is only made current.
  return CurrentTrack.index;
}
