// Files dropped on the window, taken into the first playlist.
#pragma once
#include <string>
#include <vector>

// Puts the dropped files, in their order, into the first playlist after slot `after`
// (its count: at the end), each titled with its file name. A file that cannot be opened or
// is not an accepted WAV file gets the message box a list's entry would get; the files
// beyond the list's slots are named in one message box. Returns the slot of the first file
// taken, 0 when none was.
int InsertDroppedFiles(int after, const std::vector<std::string>& files);
