// The names of the program's sixteen palette colours (their DAC values are in toolkit.cpp).
// Every screen draws with these names, never with bare colour numbers.
#pragma once

namespace Colour {
constexpr int Grey = 0;        // screen and box background
constexpr int Black = 1;       // text shadows
constexpr int White = 2;       // text, current row, markers
constexpr int DarkBlue = 3;    // bars and title strips
constexpr int DimGrey = 4;
constexpr int Silver = 5;      // the lighter background of some boxes
constexpr int Tan = 6;
constexpr int Salmon = 7;
constexpr int Red = 8;         // left channel, labels, message boxes
constexpr int Green = 9;       // right channel
constexpr int Blue = 10;
constexpr int Yellow = 11;     // zero lines, list rows
constexpr int Cyan = 12;
constexpr int Magenta = 13;
constexpr int DarkGrey = 14;   // the shaded edge of a bevel
constexpr int LightGrey = 15;  // the lit edge of a bevel, box titles
}  // namespace Colour

// DrawText's shadow argument.
constexpr int NoShadow = 0;
constexpr int WithShadow = 1;
