#include "list_editor/list_editor.h"

#include <algorithm>
#include <utility>

#include "host/charset.h"
#include "host/drop.h"
#include "host/files.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "list_editor/list_files.h"
#include "list_editor/list_layout.h"
#include "ui/colours.h"
#include "ui/dropped_files.h"
#include "ui/file_browser.h"
#include "ui/input_line.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"
#include "wav/track_file.h"
#include "wav/track_time.h"
#include "wav/wav_header.h"

namespace {

constexpr int DirectoryMaxChars = 30;
constexpr int TitleMaxChars = 60;
constexpr uint8_t AllAttributes = 0x3F;
constexpr int LeftButtonAlone = 1;

// One run of the editor: the highlighted track and the printout's fields.
class ListEditorSession {
 public:
  ListEditorSession(int current, const std::function<void()>& playCurrentTrack)
      : current(current), playCurrentTrack(playCurrentTrack) {}
  int Run();

 private:
  void Redraw();
  void MoveHighlight(int to);
  bool Act(uint8_t key);  // false for Esc
  void Extended(uint8_t scan);
  void InsertThroughBrowser();
  void InsertDropped();
  void AddDirectory();
  void DeleteCurrent();
  void MoveMode();
  void ExchangeLists();
  void MoveToSecond();
  void EditTitle();
  void Play();
  int Count() const { return firstPlaylist.count; }

  int current;
  const std::function<void()>& playCurrentTrack;
  PrintFields printFields;
};

// Track i leaves the playlist; the tracks behind it move up one slot.
void RemoveTrack(Playlist& list, int i) {
  for (int k = i; k < list.count; ++k) list.tracks[k] = std::move(list.tracks[k + 1]);
  --list.count;
}

// The separator after a typed directory, in the style the user typed it.
std::string WithSeparator(std::string dir) {
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) {
    bool slashes = dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos;
    dir += slashes ? '/' : '\\';
  }
  return dir;
}

void ListEditorSession::Redraw() {
  DrawListScreen();
  MarkTrackRow(current, Colour::White);
}

void ListEditorSession::MoveHighlight(int to) {
  MarkTrackRow(current, Colour::Yellow);
  current = std::clamp(to, 1, std::max(Count(), 1));
  MarkTrackRow(current, Colour::White);
}

void ListEditorSession::InsertThroughBrowser() {
  std::string path = BrowseFile(270, 160, Colour::Grey, Colour::White, Colour::DarkGrey, " WAV ", true, AudioFileMask());
  if (!path.empty()) AppendTrack(firstPlaylist, path, std::string());
  current = Count();
  Redraw();
}

// Dropped files go in after the highlighted row; the first of them is highlighted.
void ListEditorSession::InsertDropped() {
  int first = InsertDroppedFiles(Count() == 0 ? 0 : current, TakeDrop());
  if (first != 0) current = first;
  Redraw();
}

// Every audio file of a typed directory that opens as a track, its path as name and title.
// The host's directory order means nothing (on DOS it was the order the files were copied
// in), so the files come in order of name.
void ListEditorSession::AddDirectory() {
  std::string dir;
  if (AskLine({190, 200, 260, Colour::White, Colour::DimGrey, " Directory ", DirectoryMaxChars, TextEncoding::Utf8},
              "C:\\", dir)) {
    dir = WithSeparator(dir);
    std::vector<DirEntry> entries = FindFiles(dir + "*", AllAttributes);
    std::erase_if(entries, [](const DirEntry& entry) { return !IsAudioFileName(entry.name); });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& entry : entries) AppendTrack(firstPlaylist, dir + entry.name, dir + entry.name);
    current = Count();
  }
  Redraw();
}

// The last track cannot be deleted.
void ListEditorSession::DeleteCurrent() {
  if (Count() >= 2) {
    RemoveTrack(firstPlaylist, current);
    current = std::min(current, Count());
  }
  Redraw();
}

// Up and Down carry the current track through the list until Enter or Esc.
void ListEditorSession::MoveMode() {
  for (;;) {
    uint8_t key = ReadKey();
    if (key == Key::Enter || key == Key::Esc) break;
    if (key == Key::Extended) {
      uint8_t scan = ReadKey();
      Track* tracks = firstPlaylist.tracks;
      if (scan == Scan::Down && current < Count()) {
        std::swap(tracks[current], tracks[current + 1]);
        ++current;
      } else if (scan == Scan::Up && current > 1) {
        std::swap(tracks[current], tracks[current - 1]);
        --current;
      }
    }
    if (current < Count()) RedrawTrackRow(current + 1, Colour::Yellow);
    RedrawTrackRow(current, Colour::White);
    if (current > 1) RedrawTrackRow(current - 1, Colour::Yellow);
  }
  Redraw();
}

void ListEditorSession::ExchangeLists() {
  if (secondPlaylist.count == 0) return;
  ExchangePlaylists();
  current = 1;
  Redraw();
}

// The track goes to the end of the second playlist. When that empties the first one, the
// lists change places, so the first is never empty.
void ListEditorSession::MoveToSecond() {
  if (secondPlaylist.count < PlaylistSlots) {
    secondPlaylist.tracks[secondPlaylist.count + 1] = firstPlaylist.tracks[current];
    ++secondPlaylist.count;
    RemoveTrack(firstPlaylist, current);
    if (Count() == 0) {
      ExchangePlaylists();
      current = 1;
    }
    current = std::min(current, Count());
  }
  Redraw();
}

// Typed letters enter the title in the encoding it and its list are written in.
void ListEditorSession::EditTitle() {
  if (!showTitles) return;
  Track& track = firstPlaylist.tracks[current];
  std::string title;
  if (AskLine({70, 200, 500, Colour::White, Colour::DimGrey, " Track title ", TitleMaxChars,
               TitleEncoding(firstPlaylist, track.title)},
              track.title, title)) {
    track.title = FirstCharacters(title, TrackTextMax);
  }
  Redraw();
}

// The main view's track file closes; the highlighted track becomes current and plays.
void ListEditorSession::Play() {
  CurrentTrack.file.Close();
  MouseHide();
  ClearDevice();
  MouseShow();
  CurrentTrack.index = static_cast<uint8_t>(current);
  LoadTrack();
  ShowTrackInfo();
  playCurrentTrack();
  current = CurrentTrack.index;
  Redraw();
}

void ListEditorSession::Extended(uint8_t scan) {
  switch (scan) {
    case Scan::Up: MoveHighlight(current - 1); break;
    case Scan::Down: MoveHighlight(current + 1); break;
    case Scan::Home: MoveHighlight(1); break;
    case Scan::End: MoveHighlight(Count()); break;
    case Scan::Ins: InsertThroughBrowser(); break;
    case Scan::Del: DeleteCurrent(); break;
    case Scan::F1:
      ShowListHelp();
      Redraw();
      break;
    case Scan::F2:
      SaveLists();
      Redraw();
      break;
    case Scan::ShiftF2:
      SaveListsAs();
      Redraw();
      break;
    case Scan::F3: AddDirectory(); break;
    case Scan::F6: MoveMode(); break;
    case Scan::F7: ExchangeLists(); break;
    case Scan::F8: MoveToSecond(); break;
    case Scan::F9:
      showTitles = showTitles ? 0 : 1;
      Redraw();
      break;
    case Scan::AltP:
      PrintPlaylist(printFields);
      Redraw();
      break;
    default: break;
  }
}

bool ListEditorSession::Act(uint8_t key) {
  switch (key) {
    case Key::Esc: return false;
    case Key::Enter: Play(); break;
    case Key::Space: EditTitle(); break;
    case Key::Extended: Extended(ReadKey()); break;
    default: break;
  }
  return true;
}

int ListEditorSession::Run() {
  current = std::clamp(current, 1, std::max(Count(), 1));
  Redraw();
  for (;;) {
    int x = 0, y = 0, buttons = 0;
    if (WaitKeyClickOrDrop(x, y, buttons)) {
      InsertDropped();
      continue;
    }
    uint8_t key;
    if (KeyPressed()) {
      key = ReadKey();
    } else if (x == 0 && y == 0) {
      key = Key::Esc;
    } else {
      int slot = SlotAt(x, y);
      if (slot < 1 || slot > Count()) continue;
      current = slot;
      key = buttons == LeftButtonAlone ? Key::Enter : Key::Esc;
    }
    if (!Act(key)) break;
  }
  MouseHide();
  ClearDevice();
  MouseShow();
  return current;
}

}  // namespace

int ListEditor(const std::function<void()>& playCurrentTrack) {
  return ListEditorSession(CurrentTrack.index, playCurrentTrack).Run();
}
