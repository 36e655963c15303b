// The files the list editor writes: both playlists under their names or a new one, and
// the printout of the first playlist. Each is written whole through a temporary file, so
// a failure leaves an older file as it was.
#pragma once
#include <string>

#include "playlist/playlist.h"

// Which fields a printout line holds; all on when the editor starts.
struct PrintFields {
  bool number = true, name = true, title = true, time = true;
};

// F2: both lists under ListFileName and SecondListFileName, when the list has a name.
void SaveLists();
// Shift-F2: asks for a name ending in ".LST" and saves both lists under it.
void SaveListsAs();
// Alt-P: asks for a file name and the fields, and prints the first playlist into it.
void PrintPlaylist(PrintFields& fields);

// Track i's line of the printout, without its line end.
std::string PrintLine(int i, const Track& track, const PrintFields& fields);
