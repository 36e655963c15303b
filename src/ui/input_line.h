// The one-line text editor of every dialog: a sunken field with a blinking "_" cursor,
// insert and overwrite modes, and a classification of the entered text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/charset.h"

// How the last InputLine ended, and what its text looks like.
constexpr uint8_t InputInteger = 0;     // "-" or a digit first, digits after
constexpr uint8_t InputDecimal = 1;     // the same with exactly one "." after the first character
constexpr uint8_t InputText = 2;        // anything else, the empty text included
constexpr uint8_t InputCancelled = 128; // left with Esc
extern uint8_t inputKind;

// Edits initial at (x, y) (the first character's position) in a field of maxLength
// (1..255) characters and returns the text, at most maxLength characters long; sets
// inputKind. Callers draw their box around it and hide the mouse around the call.
// A character is one cell of the field: a UTF-8 text is edited character by character,
// and each shown with the font's letter for it. Typed keys (font codes) enter the text
// in the given encoding: as they are for DOS text, as UTF-8 for names on Linux and for
// lists written in UTF-8.
std::string InputLine(int x, int y, std::string_view initial, int maxLength, int background,
                      int textColour, int cursorColour, TextEncoding typing = TextEncoding::Dos);

// The inputKind of a finished text (never InputCancelled).
uint8_t ClassifyInput(std::string_view text);

// A dialog of one input line: a titled box 30 high, the line 6 right of and 18 below its
// corner.
struct LineDialog {
  int x, y, width;
  int light, dark;  // the box's edges
  std::string_view title;
  int maxLength;
  TextEncoding typing;
};

// Draws the box and edits initial in it with the mouse hidden; text is what was typed.
// False when left with Esc.
bool AskLine(const LineDialog& dialog, std::string_view initial, std::string& text);

// The " Filename " dialog of saving, printing and rendering, 30 characters, at height y.
// File names are typed as the host's names are written, in UTF-8, unless the caller
// keeps DOS text.
bool AskFileName(int y, int light, int dark, std::string_view proposal, std::string& name,
                 TextEncoding typing = TextEncoding::Utf8);
