#include "core/main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/main_loop.h"
#include "core/search.h"
#include "host/charset.h"
#include "host/screen.h"
#include "playlist/playlist.h"
#include "ui/toolkit.h"
#include "wav/track.h"

uint16_t Zoom = 1;
TrackTime TimeBefore;
TrackTime TimeAfter;

namespace {

// The view's frame and the waveform's area inside it: one pixel a frame, the zero line
// 205 pixels below the top, 160 sample units a pixel at zoom 1.
constexpr int ViewLeft = 100, ViewRight = 543, ViewTop = 34, ViewBottom = 446;
constexpr int WaveLeft = 101, WaveTop = 35, WaveRight = 542, WaveBottom = 445;
constexpr int ZeroLineY = 205;
constexpr int UnitsPerPixel = 160;

constexpr const char* ButtonLabels[] = {"PLAY", "LIST", "HELP", "EXIT"};

std::string Format(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

void LineIn(int colour, int x1, int y1, int x2, int y2) {
  SetColor(colour);
  Line(x1, y1, x2, y2);
}

// The waveform's y of a sample: magnified, kept to 16 bits, 160 units a pixel.
int SampleY(int16_t v, uint16_t zoom) {
  int32_t scaled = std::clamp(static_cast<int32_t>(v) * zoom, -32768, 32767);
  return ZeroLineY - scaled / UnitsPerPixel;
}

void DrawScale(uint16_t zoom) {
  SetViewPort(0, WaveTop, ScreenWidth - 1, ScreenHeight - 1, false);
  for (int i = -4; i <= 4; ++i) {
    LineIn(2, 90, ZeroLineY + 50 * i, 100, ZeroLineY + 50 * i);
    DrawText(40, 202 + 50 * i, 2, 1, ScaleLabel(i, zoom));
  }
}

void DrawWaveform(uint16_t zoom) {
  SetViewPort(WaveLeft, WaveTop, ScreenWidth - 1, ScreenHeight - 1, false);
  SetFillStyle(FillStyle::Solid, 0);
  Bar(0, 0, WaveRight - WaveLeft, WaveBottom - WaveTop);
  LineIn(11, 0, ZeroLineY, BlockFrames, ZeroLineY);
  // Left and right are drawn frame by frame, each channel joining frame i - 1 to frame i.
  for (int i = 2; i <= BlockFrames; ++i) {
    const StereoFrame& a = SampleBlock[i - 2];
    const StereoFrame& b = SampleBlock[i - 1];
    LineIn(8, i - 1, SampleY(a.left, zoom), i, SampleY(b.left, zoom));
    LineIn(9, i - 1, SampleY(a.right, zoom), i, SampleY(b.right, zoom));
  }
}

void DrawPeakMarks(const BlockPeak& peak, uint16_t zoom) {
  int y = SampleY(static_cast<int16_t>(peak.value), zoom);
  LineIn(11, peak.frame, 0, peak.frame, 410);
  LineIn(11, 0, y, BlockFrames, y);
}

void DrawPeakTexts(const BlockPeak& peak) {
  DrawText(100, 460, 11, 1, Format("PEAK - point :%4d,", peak.frame));
  DrawText(260, 460, 11, 1, Format("val :%7d p, ", static_cast<int>(peak.magnitude)));
  if (peak.magnitude != 0) {
    // + 0.0 turns the -0 of a full-scale peak into 0.
    double db = -20.0 * std::log10(32768.0 / peak.magnitude) + 0.0;
    DrawText(390, 460, 11, 1, Format("%5.2f dB", db));
  }
  if (TotMaxPeaks > 0) {
    DrawText(100, 470, 11, 1, Format("TotMaxPeaks :%10u", static_cast<unsigned>(TotMaxPeaks)));
  }
}

const Track& CurrentEntry() { return firstPlaylist.tracks[CurrentTrack.index]; }

TrackTime SumOfTracks(int from, int to) {
  TrackTime sum;
  for (int i = from; i <= to; ++i) sum = AddTrackTime(sum, firstPlaylist.tracks[i].time);
  return sum;
}

}  // namespace

std::string ScaleLabel(int line, uint16_t zoom) {
  double db = line == 0 ? -92.0 : -20.0 * std::log10(32768.0 * zoom / (8000.0 * std::abs(line)));
  return Format("%5.1f", db);
}

BlockPeak FindBlockPeak() {
  BlockPeak peak;
  const StereoFrame& first = SampleBlock[0];
  peak.value = SampleMagnitude(first.left) > SampleMagnitude(first.right) ? first.left : first.right;
  peak.magnitude = SampleMagnitude(static_cast<int16_t>(peak.value));
  for (int i = 2; i <= BlockFrames; ++i) {
    for (int16_t s : {SampleBlock[i - 1].left, SampleBlock[i - 1].right}) {
      if (SampleMagnitude(s) > peak.magnitude) {
        peak = {i, s, SampleMagnitude(s)};
      }
    }
  }
  return peak;
}

void DrawWaveView(uint16_t zoom) {
  MouseHide();
  SetViewPort(0, ViewTop, 545, ScreenHeight - 1, false);
  ClearViewPort();
  SetFullScreenViewPort();
  SetLineStyle(LineStyle::Solid);
  LineIn(2, ViewLeft, ViewTop, ViewRight, ViewTop);
  LineIn(2, ViewLeft, ViewBottom, ViewRight, ViewBottom);
  LineIn(2, ViewLeft, ViewTop, ViewLeft, ViewBottom);
  LineIn(2, ViewRight, ViewTop, ViewRight, ViewBottom);
  DrawText(100, 450, 2, 1, FormatTrackTime(BlockToTrackTime(CurrentTrack.position, CurrentTrack.info.rate)));
  DrawText(200, 450, 2, 1, Format("Zoom :%5u x", static_cast<unsigned>(zoom)));

  DrawScale(zoom);
  DrawWaveform(zoom);
  BlockPeak peak = FindBlockPeak();
  DrawPeakMarks(peak, zoom);
  SetFullScreenViewPort();
  DrawPeakTexts(peak);
  MouseShow();
}

void DrawTitleBar() {
  MouseHide();
  DrawBox(0, 18, 639, 10, 3, 3, 3);
  const Track& entry = CurrentEntry();
  DrawText(6, 20, 11, 1, ScreenText(ShowTitles == 1 ? entry.title : entry.name));
  MouseShow();
}

void DrawInfoBox(TrackTime time, std::string_view totalTime, int count, int index) {
  constexpr int x0 = 555, y0 = 40, x = x0 + 5;
  MouseHide();
  DrawTitledBox(x0, y0, 80, 96, 0, 15, 14, " Info ");
  DrawBox(x0 + 2, y0 + 16, 76, 78, 0, 14, 15);
  DrawText(x, y0 + 20, 11, 1, "Time");
  DrawText(x, y0 + 32, 2, 1, FormatTrackTime(time));
  DrawText(x, y0 + 46, 11, 1, "TT");
  DrawText(x, y0 + 58, 2, 1, totalTime);
  DrawText(x, y0 + 72, 11, 1, "WAV");
  DrawText(x, y0 + 84, 2, 1, std::to_string(index) + "/" + std::to_string(count));
  MouseShow();
}

void ShowTrackInfo() {
  MouseHide();
  DrawTitleBar();
  int index = CurrentTrack.index, count = firstPlaylist.count;
  DrawInfoBox(CurrentEntry().time, PlaylistTotalTime(), count, index);
  TimeBefore = SumOfTracks(1, index - 1);
  TimeAfter = SumOfTracks(index + 1, count);
  MouseShow();
}

void MainScreen() {
  MouseHide();
  ClearDevice();
  MouseShow();
  ShowTrackInfo();
  MouseHide();
  DrawText(6, 6, 2, 1, "KORA ver. 1.0");
  DrawText(180, 6, 8, 1, "Left");
  DrawText(240, 6, 9, 1, "Right");
  DrawText(320, 6, 2, 1, "F1 - Help");
  mainKey = 0;
  levelText.clear();
  for (int k = 0; k < 4; ++k) {
    DrawBox(ButtonLeft, ButtonTop + ButtonPitch * k, 80, 12, 0, 15, 14);
    DrawText(581, 163 + ButtonPitch * k, 2, 1, ButtonLabels[k]);
  }
  // The " Idx " box and the level meters' frame are the panel's own drawing.
  MouseShow();
}
