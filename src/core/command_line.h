#pragma once
#include <string>
#include <vector>

// Fills the playlists, the list file names and PendingKey from the program's arguments (a
// WAV file, or "@" and a ".LST" list, then optionally "/pg"), or ends the program with the
// matching message.
void LoadCommandLine(const std::vector<std::string>& args);
