// The one-line text editor of every dialog: a sunken field with a blinking "_" cursor,
// insert and overwrite modes, and a classification of the entered text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// How the last InputLine ended, and what its text looks like.
constexpr uint8_t InputInteger = 0;     // "-" or a digit first, digits after
constexpr uint8_t InputDecimal = 1;     // the same with exactly one "." after the first character
constexpr uint8_t InputText = 2;        // anything else, the empty text included
constexpr uint8_t InputCancelled = 128; // left with Esc
extern uint8_t InputKind;

// Edits initial at (x, y) (the first character's position) in a field of maxLength
// (1..255) characters and returns the text, at most maxLength long; sets InputKind.
// Callers draw their box around it and hide the mouse around the call.
std::string InputLine(int x, int y, std::string_view initial, int maxLength, int background,
                      int textColour, int cursorColour);

// The InputKind of a finished text (never InputCancelled).
uint8_t ClassifyInput(std::string_view text);
