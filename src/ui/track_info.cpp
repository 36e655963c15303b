/*
 * Shows the current playlist entry of firstPlaylist, chosen by CurrentTrack.index. The title bar
 * shows its title or file name, and the info box shows its time, the total time and its place as
 * index/count. ShowTrackInfo also sums the times of the entries before and after it.
 */
#include "ui/track_info.h"

#include <string>

#include "host/charset.h"
#include "playlist/playlist.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "wav/track.h"

uint8_t showTitles = 1;
TrackTime timeBefore;
TrackTime timeAfter;

namespace {

const Track& CurrentEntry() { return firstPlaylist.tracks[CurrentTrack.index]; }

// The range is inclusive; when from exceeds to, the sum stays a default TrackTime.
TrackTime SumOfTracks(int from, int to) {
  TrackTime sum;
  for (int i = from; i <= to; ++i) sum = AddTrackTime(sum, firstPlaylist.tracks[i].time);
  return sum;
}

}  // namespace

void DrawTitleBar() {
  MouseHide();
  // Covers the old title with a dark-blue band across the screen.
  DrawBox(0, 18, 639, 10, Colour::DarkBlue, Colour::DarkBlue, Colour::DarkBlue);
  const Track& entry = CurrentEntry();
  DrawText(6, 20, Colour::Yellow, WithShadow, ScreenText(showTitles == 1 ? entry.title : entry.name));
  MouseShow();
}

void DrawInfoBox(TrackTime time, std::string_view totalTime, int count, int index) {
  constexpr int x0 = 555, y0 = 40, x = x0 + 5;
  MouseHide();
  DrawTitledBox(x0, y0, 80, 96, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, " Info ");
  DrawBox(x0 + 2, y0 + 16, 76, 78, Colour::Grey, Colour::DarkGrey, Colour::LightGrey);
  DrawText(x, y0 + 20, Colour::Yellow, WithShadow, "Time");
  DrawText(x, y0 + 32, Colour::White, WithShadow, FormatTrackTime(time));
  DrawText(x, y0 + 46, Colour::Yellow, WithShadow, "TT");
  DrawText(x, y0 + 58, Colour::White, WithShadow, totalTime);
  DrawText(x, y0 + 72, Colour::Yellow, WithShadow, "WAV");
  DrawText(x, y0 + 84, Colour::White, WithShadow, std::to_string(index) + "/" + std::to_string(count));
  MouseShow();
}

void ShowTrackInfo() {
  MouseHide();
  DrawTitleBar();
  int index = CurrentTrack.index, count = firstPlaylist.count;
  DrawInfoBox(CurrentEntry().time, PlaylistTotalTime(), count, index);
  // For entry 3 of 5, timeBefore sums entries 1 and 2 and timeAfter sums 4 and 5; the first or
  // last entry leaves its side empty.
  timeBefore = SumOfTracks(1, index - 1);
  timeAfter = SumOfTracks(index + 1, count);
  MouseShow();
}
