// What the main view's tests share: a track made of given frames, opened as the current
// track of a playlist, and a check that a text stands on the screen as drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/support.h"
#include "support/wav_files.h"
#include "ui/colours.h"

struct Frame {
  int16_t left = 0, right = 0;
};

// A 16-bit stereo track of blocks of 441 frames: frames[i] is frame i of the file.
std::vector<uint8_t> StereoWav(const std::vector<Frame>& frames, uint32_t rate = 44100);
// count silent frames, with the given frames put at their file positions.
std::vector<Frame> SilentFrames(uint32_t count);

// Makes the files the first playlist, entry 1.. in order (times from their headers),
// opens entry index as the current track at block 0.
void UseTracks(const std::vector<std::string>& paths, int index = 1);

// True when the screen shows text at (x, y) in colour (with its shadow when asked) on the
// background colour, pixel for pixel as DrawText draws it.
bool ShowsText(int x, int y, int colour, bool shadow, const std::string& text, int background = Colour::Grey);
