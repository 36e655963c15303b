// Reading the program's hand-editable text files (configuration, playlists) as DOS text:
// lines end in CR LF (a lone LF is taken too), a Ctrl-Z ends the file, and a line is at most
// 255 characters, the rest of a longer line being skipped.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t TextLineMax = 255;

// Hands each line of the file to take, in order, reading a block at a time: a file of any
// size (a WAV file or garbage named as a list) costs no more memory than one line. False
// when the file cannot be opened.
bool ReadTextLines(std::string_view fileName, const std::function<void(const std::string&)>& take);
// The same rules applied to text already in memory.
std::vector<std::string> SplitTextLines(std::string_view text);
