/*
 * Turns dropped file names into tracks inserted one after another into the first playlist. Each
 * name is opened and its header checked. A refused file gets its own message box at once. Names
 * that arrive once the list is full are only collected, then reported together in one box at the
 * end.
 */
#include "ui/dropped_files.h"

#include "host/charset.h"
#include "host/files.h"
#include "playlist/playlist.h"
#include "ui/message_box.h"
#include "ui/track_load.h"
#include "wav/track_file.h"
#include "wav/track_time.h"
#include "wav/wav_header.h"

namespace {

// The file as a track with its time; the message to show when it cannot be one.
const char* TrackOfFile(const std::string& name, Track& track) {
  DosFile wav;
  if (!wav.Open(name)) return CantOpenFileText;
  if (const char* problem = HeaderProblemText(CheckTrackFile(wav))) return problem;
  track.name = name;
  track.title = FirstCharacters(BaseName(name), TrackTextMax);
  track.time = ComputeTrackTime();
  return nullptr;
}

void ShowLeftOut(const std::vector<std::string>& leftOut) {
  std::vector<std::string> lines {"The playlist holds " + std::to_string(PlaylistSlots) + " tracks.",
                                  "Not added:"};
  constexpr size_t NamesShown = 16;
  for (size_t i = 0; i < leftOut.size() && i < NamesShown; ++i) lines.push_back("  " + ScreenText(BaseName(leftOut[i])));
  // Only sixteen base names are listed: with 20 files left out, the box shows 16 names and "and 4
  // more".
  if (leftOut.size() > NamesShown) lines.push_back("  and " + std::to_string(leftOut.size() - NamesShown) + " more");
  MessageBoxLines(lines);
}

}  // namespace

int InsertDroppedFiles(int after, const std::vector<std::string>& files) {
  int first = 0;
  int slot = after + 1;
  std::vector<std::string> leftOut;
  for (const std::string& name : files) {
    if (firstPlaylist.count >= PlaylistSlots) {
      leftOut.push_back(name);
      continue;
    }
    Track track;
    if (const char* problem = TrackOfFile(name, track)) {
      MessageBox(problem);
      continue;
    }
    // A refused file does not move slot, so the next accepted file takes its place in the order.
    // The count check above leaves room for each insert.
    InsertTrack(firstPlaylist, slot, std::move(track));
    if (first == 0) first = slot;
    ++slot;
  }
  if (!leftOut.empty()) ShowLeftOut(leftOut);
  return first;
}
