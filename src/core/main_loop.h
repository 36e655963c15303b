// The main loop: one key or mouse click at a time, each running one action of the main
// view (cursor moves, zoom, searches, help, saving the settings, track changes).
#pragma once
#include <cstdint>

class ProgramAudio;

// The key start-up hands the loop for its first pass instead of reading the keyboard:
// StartKey only empties the keyboard buffer, Enter starts playing at once.
constexpr uint8_t StartKey = 1;  // a key with no action of its own

// The key being handled; 0 means an extended key whose scan code follows. Screens opened
// from the loop set it (MainScreen to 0, help and level search to Enter) so that an Esc read
// inside them never ends the loop.
extern uint8_t mainKey;

// Runs firstKey, then one key or click at a time; returns when Esc (or the EXIT button, or
// a click at 0,0) was handled. Playing, F3 and F10 use the program's audio.
void MainLoop(ProgramAudio& audio, uint8_t firstKey);
