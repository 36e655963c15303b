// The file browser: a narrow pop-up list of the current directory (subdirectories first,
// then the files matching a mask), walked with the keyboard through directories and
// drives, with an information bar about the selected entry. The current directory is
// the same after the browser as before it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

// Entries shown at a time.
constexpr int BrowserRows = 10;

// The current directory's subdirectories (all but ".") in ascending order of name, then
// its files matching the mask in ascending order of name; names compare byte by byte. A
// mask may name several patterns, separated by ";" ("*.wav;*.flac").
std::vector<DirEntry> ReadDirectory(std::string_view mask);

// The box at (x, y) in the given colours with the title on its plate. Returns the full
// path of the chosen file, or the empty text after Esc.
std::string BrowseFile(int x, int y, int fill, int light, int dark, std::string_view title,
                       bool showInformation, std::string_view mask);

// A list row: "<name>" for a directory, " name " for a file, blanks up to 15 characters,
// in font codes.
std::string BrowserRowText(const DirEntry& entry);
// The information bar's text: name, size, date, time and attributes.
std::string BrowserInformationText(const DirEntry& entry);
// A name as the list shows it: its characters in font codes, and a name longer than a DOS
// name (12 characters) shortened to 12, its start and its extension joined by "~".
std::string BrowserName(std::string_view name);
