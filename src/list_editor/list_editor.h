// The list editor: the full-screen editor of the two playlists. All 64 slots of the first
// playlist in two columns with their numbers, names or titles and times; a highlight (the
// current track) moved over them; tracks added through the file browser or a directory
// at a time, deleted, reordered, moved to the second playlist; the lists exchanged,
// saved, saved under a new name and printed; titles edited; a track played.
#pragma once
#include <functional>
#include <string>

#include "playlist/playlist.h"

// Runs the editor from the main view's current track until Esc; returns the track then
// highlighted (1..count of the first playlist). Enter makes the highlighted track current
// and plays it with playCurrentTrack, which the program above the editor gives (the player,
// its engine and the panel's memory are the program's); the panel may change the current
// track meanwhile.
int ListEditor(const std::function<void()>& playCurrentTrack);

// The screen: title line, total time, and the 64 rows.
void DrawListScreen();
// Slot i's text and time drawn again in the colour over its row; White marks the current
// track and also shows its title in the title bar, Yellow unmarks it.
void MarkTrackRow(int i, int colour);
// Slot i's text area erased and its text and time drawn in the colour; no title bar.
void RedrawTrackRow(int i, int colour);
// The help box with the editor's keys; returns after a key or a mouse button.
void ShowListHelp();

// What a row shows of a track, in font codes: with showTitles the title (more than 25
// characters: the first 25 and ">"), otherwise the file name (more than 25: the last 25).
std::string TrackRowText(const Track& track);
