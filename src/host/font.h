// The 8x8 character set the screens are drawn with: the classic PC font, plus the Polish
// letters of code page Mazovia, composed from a base letter and a diacritic.
#pragma once
#include <cstdint>

// Eight rows of the glyph for code 0..255, most significant bit leftmost.
const uint8_t* FontGlyph(uint8_t code);
