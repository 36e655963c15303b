// The two playlists and their text files. The first playlist is shown, played and stepped
// through; the second is a reserve the user can swap in at any time. A list PARTY.LST keeps
// its second list beside it in PARTY.sec.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "config/text_lines.h"
#include "host/charset.h"
#include "wav/track_time.h"

constexpr int PlaylistSlots = 64;
constexpr size_t TrackTextMax = 128;  // characters of a title
constexpr size_t ListLineMax = TextLineMax;  // the rest of a longer line is skipped

struct Track {
  std::string name;   // the WAV file as typed or chosen, letter case kept, never cut
  std::string title;  // may be empty
  TrackTime time;     // computed from the header when the track entered the list
};

struct Playlist {
  Track tracks[PlaylistSlots + 1];  // tracks[1..count] in play order; [0] is never used
  uint8_t count = 0;
};

extern Playlist firstPlaylist;
extern Playlist secondPlaylist;
// Empty when the program was started with a single WAV file.
extern std::string ListFileName;
extern std::string SecondListFileName;

// Empties the playlist and fills it from the file: one track a line, the name up to the
// first blank (tabs count as blanks), the title after it. Lines naming files that cannot be
// opened or are not accepted WAV files are skipped; beyond 64 tracks lines are ignored.
// False only when the list file itself cannot be opened.
bool LoadPlaylist(std::string_view fileName, Playlist& playlist);
// One line of a list file: the name up to the first blank (tabs count as blanks), the
// title after it. False for a line that names nothing.
bool SplitListLine(std::string line, std::string& name, std::string& title);
// Appends the named file as a track after the last one when it opens, the list has room
// and its header is an accepted kind; the title is cut to TrackTextMax characters.
void AppendTrack(Playlist& playlist, const std::string& name, const std::string& title);
// Puts the track into slot (1..count+1), the tracks from there on moving down one; false
// when the list is full.
bool InsertTrack(Playlist& playlist, int slot, Track track);
// Writes one line a track, name, two blanks, title, replacing the file only once it is
// complete. False when the file cannot be created.
bool SavePlaylist(std::string_view fileName, const Playlist& playlist);
// Swaps the contents of the two playlists; the file names stay where they are.
void ExchangePlaylists();
// The encoding the list's texts are written in: DOS when a name or title holds bytes that
// are not UTF-8 (a list made on DOS), UTF-8 otherwise, as names on Linux are.
TextEncoding PlaylistEncoding(const Playlist& playlist);
// The encoding what the user types into a title goes in: the title's own when it has
// letters beyond ASCII (so that no title mixes the two), else the list's.
TextEncoding TitleEncoding(const Playlist& playlist, std::string_view title);
// The second list's name for a list name: its last three characters become "sec".
std::string CompanionListName(std::string_view listFileName);
// The formatted sum of the times of all tracks of the first playlist.
std::string PlaylistTotalTime();
