/*
 * Draws the main view. MainScreen draws the static screen: title row, track info, the four buttons
 * and the level scale. DrawWaveView draws the framed waveform of the block in SampleBlock with its
 * dB scale, cursor time, zoom and the block's peak. DrawWaveView reads SampleBlock,
 * CurrentTrack.position and the zoom on every call, so callers redraw it after any of these
 * changes. LoadTrackIntoView loads a track, lets the audio follow it, and then draws the new
 * block.
 */
#include "core/main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/main_loop.h"
#include "core/program_audio.h"
#include "core/search.h"
#include "host/screen.h"
#include "panel/panel.h"
#include "playlist/playlist.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"

// The main loop doubles or halves this between 1 and MaxZoom. Every sample is multiplied by it
// before plotting.
uint16_t Zoom = 1;

namespace {

// The view's frame and the waveform's area inside it: one pixel a frame, the zero line
// 205 pixels below the top, 160 sample units a pixel at zoom 1.
constexpr int ViewLeft = 100, ViewRight = 543, ViewTop = 34, ViewBottom = 446;
constexpr int WaveLeft = 101, WaveTop = 35, WaveRight = 542, WaveBottom = 445;
constexpr int ZeroLineY = 205;
constexpr int UnitsPerPixel = 160;

constexpr const char* ButtonLabels[ButtonCount] = {"PLAY", "LIST", "HELP", "EXIT"};

// Output longer than 95 characters is cut short by snprintf.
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
  // Multiplying in 32 bits before clamping pins a magnified sample at the 16-bit edge. For
  // example, 10000 at zoom 4 gives 40000, which clamps to 32767; 32767 / 160 = 204, so y is 1. The
  // division truncates toward zero.
  int32_t scaled = std::clamp(static_cast<int32_t>(v) * zoom, -32768, 32767);
  return ZeroLineY - scaled / UnitsPerPixel;
}

void DrawScale(uint16_t zoom) {
  SetViewPort(0, WaveTop, ScreenWidth - 1, ScreenHeight - 1, false);
  for (int i = -4; i <= 4; ++i) {
    // Nine ticks run from i = -4 to 4, 50 pixels apart around the zero line. Each label is drawn 3
    // pixels above its tick.
    LineIn(Colour::White, 90, ZeroLineY + 50 * i, 100, ZeroLineY + 50 * i);
    DrawText(40, 202 + 50 * i, Colour::White, WithShadow, ScaleLabel(i, zoom));
  }
}

void DrawWaveform(uint16_t zoom) {
  // With the origin at the waveform's top-left corner, SampleBlock[k] is plotted at x = k + 1.
  SetViewPort(WaveLeft, WaveTop, ScreenWidth - 1, ScreenHeight - 1, false);
  SetFillStyle(FillStyle::Solid, Colour::Grey);
  Bar(0, 0, WaveRight - WaveLeft, WaveBottom - WaveTop);
  LineIn(Colour::Yellow, 0, ZeroLineY, BlockFrames, ZeroLineY);
  // Left and right are drawn frame by frame, each channel joining frame i - 1 to frame i.
  for (int i = 2; i <= BlockFrames; ++i) {
    const StereoFrame& a = SampleBlock[i - 2];
    const StereoFrame& b = SampleBlock[i - 1];
    LineIn(Colour::Red, i - 1, SampleY(a.left, zoom), i, SampleY(b.left, zoom));
    LineIn(Colour::Green, i - 1, SampleY(a.right, zoom), i, SampleY(b.right, zoom));
  }
}

void DrawPeakMarks(const BlockPeak& peak, uint16_t zoom) {
  int y = SampleY(static_cast<int16_t>(peak.value), zoom);
  // The vertical mark spans the waveform's full 410-pixel height at the peak's frame.
  LineIn(Colour::Yellow, peak.frame, 0, peak.frame, 410);
  LineIn(Colour::Yellow, 0, y, BlockFrames, y);
}

void DrawPeakTexts(const BlockPeak& peak) {
  DrawText(100, 460, Colour::Yellow, WithShadow, Format("PEAK - point :%4d,", peak.frame));
  DrawText(260, 460, Colour::Yellow, WithShadow, Format("val :%7d p, ", static_cast<int>(peak.magnitude)));
  if (peak.magnitude != 0) {
    // + 0.0 turns the -0 of a full-scale peak into 0.
    double db = -20.0 * std::log10(32768.0 / peak.magnitude) + 0.0;
    DrawText(390, 460, Colour::Yellow, WithShadow, Format("%5.2f dB", db));
  }
  if (TotMaxPeaks > 0) {
    DrawText(100, 470, Colour::Yellow, WithShadow,
             Format("TotMaxPeaks :%10u", static_cast<unsigned>(TotMaxPeaks)));
  }
}

}  // namespace

std::string ScaleLabel(int line, uint16_t zoom) {
  // Tick i sits 50 × 160 = 8000 × |i| units from zero at zoom 1, which is a sample of 8000 × |i| /
  // zoom. Tick 4 at zoom 1 is 32000 / 32768, shown as " -0.2". The zero line cannot have a
  // logarithm, so it is labelled -92.
  double db = line == 0 ? -92.0 : -20.0 * std::log10(32768.0 * zoom / (8000.0 * std::abs(line)));
  return Format("%5.1f", db);
}

BlockPeak FindBlockPeak() {
  BlockPeak peak;
  const StereoFrame& first = SampleBlock[0];
  // Seeds the search with the louder sample of the first frame, the right channel on a tie. The
  // loop then records later frames by their 1-based number, which matches the waveform's x.
  // Because the test is a strict >, the earliest sample wins ties, left before right.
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
  // Clears only the columns up to x = 545 below the title row, leaving the buttons to the right
  // untouched.
  SetViewPort(0, ViewTop, 545, ScreenHeight - 1, false);
  ClearViewPort();
  SetFullScreenViewPort();
  SetLineStyle(LineStyle::Solid);
  LineIn(Colour::White, ViewLeft, ViewTop, ViewRight, ViewTop);
  LineIn(Colour::White, ViewLeft, ViewBottom, ViewRight, ViewBottom);
  LineIn(Colour::White, ViewLeft, ViewTop, ViewLeft, ViewBottom);
  LineIn(Colour::White, ViewRight, ViewTop, ViewRight, ViewBottom);
  TrackTime cursorTime = BlockToTrackTime(CurrentTrack.position, CurrentTrack.info.rate);
  DrawText(100, 450, Colour::White, WithShadow, FormatTrackTime(cursorTime));
  DrawText(200, 450, Colour::White, WithShadow, Format("Zoom :%5u x", static_cast<unsigned>(zoom)));

  DrawScale(zoom);
  DrawWaveform(zoom);
  BlockPeak peak = FindBlockPeak();
  DrawPeakMarks(peak, zoom);
  SetFullScreenViewPort();
  DrawPeakTexts(peak);
  MouseShow();
}

void MainScreen() {
  MouseHide();
  ClearDevice();
  MouseShow();
  ShowTrackInfo();
  MouseHide();
  DrawText(6, 6, Colour::White, WithShadow, "KORA ver. 1.0");
  DrawText(180, 6, Colour::Red, WithShadow, "Left");
  DrawText(240, 6, Colour::Green, WithShadow, "Right");
  DrawText(320, 6, Colour::White, WithShadow, "F1 - Help");
  mainKey = 0;
  levelText.clear();
  for (int k = 0; k < ButtonCount; ++k) {
    // Buttons are stacked ButtonPitch apart; ClickToKey divides by the same pitch to find which
    // one was clicked.
    int y = ButtonTop + ButtonPitch * k;
    DrawBox(ButtonLeft, y, ButtonWidth, ButtonHeight, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
    DrawText(ButtonLabelX, y + 3, Colour::White, WithShadow, ButtonLabels[k]);
  }
  DrawLevelScale();
  MouseShow();
}

void LoadTrackIntoView(ProgramAudio& audio, int8_t direction) {
  // The order matters: the audio must follow the track that was just loaded, and the view must
  // draw the block read by that load.
  LoadTrack(direction);
  audio.FollowCurrentTrack();
  DrawWaveView(Zoom);
  ShowTrackInfo();
}
