// The main view: the current track as a waveform of one view block, with its dB scale,
// peak marks and buttons, under the title bar and beside the info box (ui/track_info.h).
#pragma once
#include <cstdint>
#include <string>

class ProgramAudio;

// Vertical magnification of the waveform, a power of two 1..8192.
constexpr uint16_t MinZoom = 1;
constexpr uint16_t MaxZoom = 8192;
extern uint16_t Zoom;

// Clears the screen and draws title, legend, title bar, info box, buttons and meters;
// the waveform is left to DrawWaveView. Resets the loop's key and the level text.
void MainScreen();
// The scale, the waveform of SampleBlock at the given zoom, its peak marks and the texts
// below the view.
void DrawWaveView(uint16_t zoom);
// The first playlist's entry CurrentTrack.index becomes the current track (LoadTrack,
// with its direction) and the program's engine follows it; the main view then shows it:
// the waveform at the cursor and the title bar and info box.
void LoadTrackIntoView(ProgramAudio& audio, int8_t direction = 1);

// The buttons beside the view, top to bottom: PLAY, LIST, HELP, EXIT, each a raised box
// 14 pixels below the one before. A click counts from one pixel inside the left edge to
// three short of the right one, and down to the pitch's gap under EXIT; the button is
// (y - ButtonTop) div ButtonPitch.
constexpr int ButtonCount = 4;
constexpr int ButtonLeft = 555;
constexpr int ButtonTop = 160;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 12;
constexpr int ButtonPitch = 14;
constexpr int ButtonLabelX = 581;  // the labels' x, 3 pixels below each box's top
constexpr int ButtonClickLeft = ButtonLeft + 1;
constexpr int ButtonClickRight = ButtonLeft + ButtonWidth - 3;
constexpr int ButtonClickTop = ButtonTop;
constexpr int ButtonClickBottom = ButtonTop + ButtonCount * ButtonPitch - 1;

// The screen's texts with their formats, for anything that checks them.
std::string ScaleLabel(int line, uint16_t zoom);  // line -4..4
struct BlockPeak {
  int frame = 1;        // 1..441, the first frame holding the largest magnitude
  int value = 0;        // its signed sample
  int32_t magnitude = 0;  // |value|, 32768 for -32768
};
BlockPeak FindBlockPeak();
