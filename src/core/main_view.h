// The main view: the current track as a waveform of one view block, with its dB scale,
// peak marks, title bar, info box, buttons, and the times around the current track.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/track_time.h"
#include "playlist/playlist.h"  // ShowTitles

// Vertical magnification of the waveform, a power of two 1..8192.
constexpr uint16_t MinZoom = 1;
constexpr uint16_t MaxZoom = 8192;
extern uint16_t Zoom;
// Summed times of the first playlist's tracks before and after the current one; the
// timer shown while playing reads them.
extern TrackTime TimeBefore;
extern TrackTime TimeAfter;

// Clears the screen and draws title, legend, title bar, info box, buttons and meters;
// the waveform is left to DrawWaveView. Resets the loop's key and the level text.
void MainScreen();
// The scale, the waveform of SampleBlock at the given zoom, its peak marks and the texts
// below the view.
void DrawWaveView(uint16_t zoom);
// Title bar and info box; recomputes TimeBefore and TimeAfter.
void ShowTrackInfo();
// The title bar alone: the current track's title, or its file name, by ShowTitles.
void DrawTitleBar();
void DrawInfoBox(TrackTime time, std::string_view totalTime, int count, int index);

// The buttons beside the view, top to bottom, 14 pixels apart.
constexpr int ButtonLeft = 555;
constexpr int ButtonTop = 160;
constexpr int ButtonPitch = 14;

// The screen's texts with their formats, for anything that checks them.
std::string ScaleLabel(int line, uint16_t zoom);  // line -4..4
struct BlockPeak {
  int frame = 1;        // 1..441, the first frame holding the largest magnitude
  int value = 0;        // its signed sample
  int32_t magnitude = 0;  // |value|, 32768 for -32768
};
BlockPeak FindBlockPeak();
