// Screenshots: the framebuffer as it looks, written as an 8-bit RGB PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the framebuffer through the palette (each 6-bit DAC value v shown as v * 255 / 63).
// The file appears whole or not at all; false when it cannot be written. The output depends
// only on the pixels and the palette (no time stamp), so equal screens give equal files.
bool SaveScreenshot(const std::string& path);

// The same for a rectangle of the framebuffer (edges included), e.g. an icon drawn there.
bool SaveScreenArea(const std::string& path, int left, int top, int right, int bottom);

// Reads any PNG as 8-bit RGB, three bytes a pixel, row after row. False when it cannot.
bool LoadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);
