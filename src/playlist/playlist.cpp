#include "playlist/playlist.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "config/text_lines.h"
#include "host/files.h"
#include "wav/track_file.h"

Playlist firstPlaylist;
Playlist secondPlaylist;
std::string ListFileName;
std::string SecondListFileName;

namespace {

// Leading blanks go, but a line of blanks keeps one: a title written as two blanks reads
// back as a single blank.
void DropLeadingBlanks(std::string& text) {
  size_t blanks = 0;
  while (blanks + 1 < text.size() && text[blanks] == ' ') ++blanks;
  text.erase(0, blanks);
}

// A line cut at its longest may end inside a UTF-8 character; the broken tail goes, so
// that the rest still reads as UTF-8.
void DropBrokenTail(std::string& line) {
  if (line.size() < ListLineMax || IsUtf8(line)) return;
  for (size_t drop = 1; drop <= 3 && drop < line.size(); ++drop) {
    if (IsUtf8(std::string_view(line).substr(0, line.size() - drop))) {
      line.resize(line.size() - drop);
      return;
    }
  }
}

// Takes one line of a list file into the slot after the last track, if its file is an
// accepted WAV file.
void ReadListLine(std::string line, Playlist& playlist) {
  std::string name, title;
  if (SplitListLine(std::move(line), name, title)) AppendTrack(playlist, name, title);
}

}  // namespace

void AppendTrack(Playlist& playlist, const std::string& name, const std::string& title) {
  DosFile wav;
  if (!wav.Open(name)) return;
  if (playlist.count >= PlaylistSlots) return;
  Track& slot = playlist.tracks[playlist.count + 1];
  slot.name = name;  // a cut name would name another file, or none
  slot.title = FirstCharacters(title, TrackTextMax);
  // A refused file leaves the slot to be overwritten by the next accepted track.
  if (CheckTrackFile(wav) <= WavKind::Mono8) {
    slot.time = ComputeTrackTime();
    ++playlist.count;
  }
}

bool InsertTrack(Playlist& playlist, int slot, Track track) {
  if (playlist.count >= PlaylistSlots || slot < 1 || slot > playlist.count + 1) return false;
  for (int k = playlist.count; k >= slot; --k) playlist.tracks[k + 1] = std::move(playlist.tracks[k]);
  playlist.tracks[slot] = std::move(track);
  ++playlist.count;
  return true;
}

bool SplitListLine(std::string line, std::string& name, std::string& title) {
  DropBrokenTail(line);
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  DropLeadingBlanks(line);
  size_t blank = line.size() > 1 ? line.find(' ', 1) : std::string::npos;
  name = line.substr(0, blank);
  title = blank == std::string::npos ? std::string() : line.substr(blank);
  DropLeadingBlanks(title);
  return !name.empty();
}

bool LoadPlaylist(std::string_view fileName, Playlist& playlist) {
  playlist.count = 0;
  return ReadTextLines(fileName, [&playlist](const std::string& line) { ReadListLine(line, playlist); });
}

bool SavePlaylist(std::string_view fileName, const Playlist& playlist) {
  std::string text;
  for (int i = 1; i <= playlist.count; ++i) {
    text += playlist.tracks[i].name + "  " + playlist.tracks[i].title + "\r\n";
  }
  return WriteTextFile(fileName, text);
}

TextEncoding PlaylistEncoding(const Playlist& playlist) {
  for (int i = 1; i <= playlist.count; ++i) {
    const Track& track = playlist.tracks[i];
    if (!IsUtf8(track.name) || !IsUtf8(track.title)) return TextEncoding::Dos;
  }
  return TextEncoding::Utf8;
}

TextEncoding TitleEncoding(const Playlist& playlist, std::string_view title) {
  bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  return ascii ? PlaylistEncoding(playlist) : EncodingOf(title);
}

void ExchangePlaylists() { std::swap(firstPlaylist, secondPlaylist); }

std::string CompanionListName(std::string_view listFileName) {
  std::string_view stem = listFileName.substr(0, listFileName.size() >= 3 ? listFileName.size() - 3 : 0);
  return std::string(stem) + "sec";
}

std::string PlaylistTotalTime() {
  TrackTime total;
  for (int i = 1; i <= firstPlaylist.count; ++i) total = AddTrackTime(total, firstPlaylist.tracks[i].time);
  return FormatTrackTime(total);
}
