// Making a playlist entry the current track. It lies below every screen, so that any screen
// that changes the track can call it. Both operations keep exactly one track file open.
#pragma once
#include <cstdint>

#include "wav/wav_header.h"

// Opens the first playlist's entry CurrentTrack.index and puts the view's cursor at its
// first block: FR follows its rate. An entry whose file is gone or no longer accepted is
// reported in a message box and the nearest entry that opens, looking on in the direction
// of the move (+1 onwards, -1 back, around the list's ends), takes its place; with none
// left the program ends. It draws nothing else: the caller points its effects engine at
// the new track and draws what it shows (the main view's waveform, the title bar and info
// box with ShowTrackInfo).
void LoadTrack(int8_t direction = 1);
// The track change while playing: index + step, kept within 1..count, opened as LoadTrack
// opens; the panel does the rest of the switch.
void SwitchTrack(int8_t step);

// The message for a header that is not accepted ("File not recognized !!!" or "File read
// error !!!"); nullptr for an accepted kind.
const char* HeaderProblemText(WavKind kind);
// The message for an entry whose file cannot be opened.
constexpr const char* CantOpenFileText = "Can't open file !!!";
// The error stop when no entry of the playlist can be played.
constexpr const char* NoPlayableTrackText = "Can't recognize or open any file from playlist !!!";

// FR follows the track's rate, kept within FR's range 8000..64000.
uint16_t FrequencyOfRate(uint32_t rate);
