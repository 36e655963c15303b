#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Fills the playlists and the list file names from the program's arguments (a WAV file, or
// "@" and a ".LST" list, then optionally "/pg"), or ends the program with the matching
// message. Returns the main loop's first key: Enter with "/pg", otherwise StartKey.
uint8_t LoadCommandLine(const std::vector<std::string>& args);
