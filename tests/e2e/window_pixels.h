// What an X server shows in a window, read back over its own connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pixels of the top-level window with this title on the display, as 0xRRGGBB, row by
// row; empty when there is no such window.
std::vector<uint32_t> WindowPixels(const std::string& display, const std::string& title, int& width, int& height);
