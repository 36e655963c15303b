// Making a playlist entry the current track. It lies below every screen, so that any screen
// that changes the track can call it. Both operations keep exactly one track file open.
#pragma once
#include <cstdint>

#include "wav/wav_header.h"

// Opens the first playlist's entry CurrentTrack.index and shows it from its start: FR
// follows its rate, the title bar and info box show it, and with redraw the main view's
// waveform too. An entry whose file is gone or no longer accepted is reported in a message
// box and the nearest entry that opens, looking on in the direction of the move (+1
// onwards, -1 back, around the list's ends), takes its place; with none left the program
// ends.
void LoadTrack(bool redraw, int8_t direction = 1);
// The track change while playing: index + step, kept within 1..count; the panel does the
// rest of the switch.
void SwitchTrack(int8_t step);

// The main view, which lies above this layer, hands in how its waveform is drawn; until it
// does, LoadTrack(true) draws no waveform.
void SetWaveViewRedraw(void (*redraw)());
// Start-up hands in what follows the opening of a track file (the effects engine is pointed
// at it and designs its equaliser for the track's rate); it runs in LoadTrack and
// SwitchTrack once FR follows the new rate.
void SetTrackOpened(void (*opened)());

// The message for a header that is not accepted ("File not recognized !!!" or "File read
// error !!!"); nullptr for an accepted kind.
const char* HeaderProblemText(WavKind kind);
// The message for an entry whose file cannot be opened.
constexpr const char* CantOpenFileText = "Can't open file !!!";
// The error stop when no entry of the playlist can be played.
constexpr const char* NoPlayableTrackText = "Can't recognize or open any file from playlist !!!";

// FR follows the track's rate, kept within FR's range 8000..64000.
uint16_t FrequencyOfRate(uint32_t rate);
