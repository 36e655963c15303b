/*
 * Builds the test tracks and checks the screen for the main-view tests. StereoWav turns frames
 * into a 16-bit stereo WAV, and UseTracks loads such files into firstPlaylist and opens one as the
 * current track at block 0. ShowsText draws a text over its own background and reports whether any
 * pixel changed, then restores the screen.
 */
#include "core/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/files.h"
#include "host/screen.h"
#include "playlist/playlist.h"
#include "ui/toolkit.h"
#include "wav/track.h"
#include "wav/track_time.h"

std::vector<uint8_t> StereoWav(const std::vector<Frame>& frames, uint32_t rate) {
  std::vector<uint8_t> data;
  data.reserve(frames.size() * 4);
  for (const Frame& f : frames) {
    for (int16_t s : {f.left, f.right}) {
      data.push_back(static_cast<uint8_t>(s));
      // Samples are stored low byte first: -2 becomes 0xFE then 0xFF. Each frame takes four bytes,
      // left then right.
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return WavBytes(rate, 2, 16, data);
}

std::vector<Frame> SilentFrames(uint32_t count) { return std::vector<Frame>(count); }

void UseTracks(const std::vector<std::string>& paths, int index) {
  firstPlaylist = Playlist();
  for (const std::string& path : paths) {
    DosFile file;
    ASSERT_TRUE(file.Open(path)) << path;
    // A file whose header kind lies above Mono8 fails the test here; ComputeTrackTime is called
    // right after this header check.
    ASSERT_LE(CheckWavHeader(file), WavKind::Mono8) << path;
    // count is raised before use, so entries start at 1 and slot 0 stays unused.
    Track& track = firstPlaylist.tracks[++firstPlaylist.count];
    track.name = path;
    track.time = ComputeTrackTime();
  }
  CurrentTrack.index = static_cast<uint8_t>(index);
  WavKind kind = WavKind::NotRecognized;
  // index counts from 1, so paths[index - 1] is entry index.
  ASSERT_TRUE(OpenTrackFile(paths[index - 1], kind));
  CurrentTrack.position = 0;
  ASSERT_TRUE(ReadBlock(0));
}

// The box is 8 pixels per character wide from x and runs from y - 1 to y + 7: "TT" at (560, 86)
// covers x 560..576 and y 85..93. Any pixel changed by the redraw means the text was not there as
// drawn.
bool ShowsText(int x, int y, int colour, bool shadow, const std::string& text, int background) {
  static uint8_t shown[ScreenWidth * ScreenHeight];
  std::memcpy(shown, screenPixels, sizeof shown);
  int left = x, top = y - 1, right = x + 8 * static_cast<int>(text.size()), bottom = y + 7;
  SetViewPort(0, 0, ScreenWidth - 1, ScreenHeight - 1, true);
  SetFillStyle(FillStyle::Solid, background);
  Bar(left, top, right, bottom);
  DrawText(x, y, colour, shadow ? WithShadow : NoShadow, text);
  bool same = true;
  // Rows and columns beyond the screen's edges are left out of the comparison.
  for (int py = std::max(top, 0); py <= std::min(bottom, ScreenHeight - 1) && same; ++py) {
    for (int px = left; px <= std::min(right, ScreenWidth - 1); ++px) {
      int at = py * ScreenWidth + px;
      if (screenPixels[at] != shown[at]) {
        same = false;
        break;
      }
    }
  }
  std::memcpy(screenPixels, shown, sizeof shown);
  return same;
}
