// Reading kora's screenshots back as colour numbers of the program's palette, and checking
// texts in them against the toolkit's own drawing of the same text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/colours.h"

struct Shot {
  int width = 0, height = 0;
  std::vector<int> colour;  // palette number per pixel, -1 where no palette colour matches
  bool loaded = false;
  int At(int x, int y) const { return colour[static_cast<size_t>(y) * width + x]; }
};

Shot LoadShot(const std::string& path);
// True when the shot shows text at (x, y) in colour (shadowed when asked) on background,
// pixel for pixel: the cell from x to x + 8n and from y - 1 to y + 7.
bool ShotShowsText(const Shot& shot, int x, int y, int colour, bool shadow, const std::string& text,
                   int background = Colour::Grey);
// How many pixels of the colour lie in the rectangle (inclusive).
int CountColour(const Shot& shot, int left, int top, int right, int bottom, int colour);
// True when the shot shows the red message box with the text and "Press Any Key", as wide
// as the text asks.
bool ShotShowsMessageBox(const Shot& shot, const std::string& text);
// Only the message box's text (the box may stand over the question asked before it).
bool ShotShowsMessageText(const Shot& shot, const std::string& text);
// The main view's "k/n": which track of how many is current.
bool ShotShowsTrackIndex(const Shot& shot, const std::string& indexOfCount);
// True when the shot shows the yes/no request box with the question.
bool ShotShowsRequest(const Shot& shot, const std::string& question);

// The seven-segment glyph with its top left at (x, y), as a person reads it: '0'..'9', ' '
// for all segments unlit, '?' for anything else. Lit segments are green, unlit light grey.
char ReadSegmentDigit(const Shot& shot, int x, int y);
