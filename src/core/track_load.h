// Making a playlist entry the current track. Both keep exactly one track file open.
#pragma once
#include <cstdint>

#include "wav/wav_header.h"

// Opens the first playlist's entry CurrentTrack.index and shows it from its start. An entry
// whose file is gone or no longer accepted is reported in a message box and the nearest
// entry that opens, looking on in the direction of the move (+1 onwards, -1 back, around
// the list's ends), takes its place; with none left the program ends.
void LoadTrack(bool redraw, int8_t direction = 1);
// The track change while playing: index + step, kept within 1..count.
void SwitchTrack(int8_t step);

// The message for a header that is not accepted ("File not recognized !!!" or "File read
// error !!!"); nullptr for an accepted kind.
const char* HeaderProblemText(WavKind kind);

// FR follows the track's rate, kept within FR's range 8000..64000.
uint16_t FrequencyOfRate(uint32_t rate);
