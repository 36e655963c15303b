/*
 * Runs a keyboard-driven pop-up browser over the current directory and returns the full path of
 * the chosen file. Run reads and draws the listing, then KeyLoop handles keys until Esc, a drive
 * letter, Enter on a directory or Enter on a file. Esc and a file end the browser; a directory or
 * drive re-reads the new current directory and starts again at the first entry. Move keeps
 * selected and top, both 1-based positions in list, so that the selection stays among the ten
 * visible rows. Every way out goes through ReturnTo, so the starting directory is set again.
 */
#include "ui/file_browser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/charset.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "host/upper_case.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

namespace {

// FindFiles is asked for every kind of entry, so hidden and system entries are listed too;
// ReadDirectory's filters decide what stays.
constexpr uint8_t AllAttributes = 0x3F;  // read-only, hidden, system, volume, directory, archive
constexpr uint8_t AttrSystem = 0x04;
constexpr uint8_t AttrVolume = 0x08;

constexpr size_t RowChars = 15;
constexpr size_t DosNameChars = 12;
// The count includes the dot.
constexpr size_t LongestKeptExtension = 5;  // ".flac" stays whole in a shortened name
constexpr size_t NameAndSizeChars = 22;

// The window and the information bar.
constexpr int WindowWidth = 112, WindowHeight = 176;
constexpr int InfoX = 78, InfoY = 440, InfoWidth = 488, InfoHeight = 16;
constexpr int InfoTextX = 82, InfoTextY = 445;

bool IsDirectory(const DirEntry& e) { return (e.attributes & AttrDirectory) != 0; }

// Each entry goes behind every entry whose name is equal or smaller.
void SortByName(std::vector<DirEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
}

uint8_t UpperCaseKey(uint8_t key) { return static_cast<uint8_t>(UpperCaseChar(static_cast<char>(key))); }
bool IsDriveLetter(uint8_t key) { return key >= 'A' && key <= 'Z'; }

// The root of the drive, or back where the browser was when the drive has none.
void ChangeDrive(uint8_t letter) {
  std::string before = CurrentDirectory();
  std::string root = std::string(1, static_cast<char>(letter)) + ":\\";
  if (!ChangeDirectory(root)) ChangeDirectory(before);
}

// The start directory comes back on every way out; if it has gone, that is the run
// time's stop, as it was for a DOS program whose directory vanished.
void ReturnTo(const std::string& start) {
  if (!ChangeDirectory(start)) RuntimeIoError(ENOENT);
}

class Browser {
 public:
  Browser(int x, int y, int fill, int light, int dark, std::string_view title, bool showInformation,
          std::string_view mask)
      : x(x), y(y), fill(fill), light(light), dark(dark), title(title), showInformation(showInformation),
        mask(mask) {}

  std::string Run();

 private:
  enum class PassEnd { Escape, Directory, Drive, File };

  void DrawWindow();
  void DrawList();
  void DrawMark(bool on);
  void ShowInformation();
  bool WaitForDriveOrEsc();
  PassEnd KeyLoop();
  void Move(uint8_t scan);
  // The top that puts the last entry on the bottom row: with 25 entries it is 25 - 9 = 16, showing
  // 16..25; with ten or fewer it is 1.
  int LastTop() const { return count <= BrowserRows ? 1 : count - (BrowserRows - 1); }

  const int x, y, fill, light, dark;
  const std::string title;
  const bool showInformation;
  const std::string mask;

  std::vector<DirEntry> list;
  int count = 0;
  // list[selected - 1] is the marked entry; top is the entry on the first row.
  int selected = 1, top = 1;
  // The bar's last text, so that ShowInformation draws only when the text changes.
  std::string informationShown;
};

void Browser::DrawWindow() {
  MouseHide();
  DrawTitledBox(x, y, WindowWidth, WindowHeight, fill, light, dark, title);
  MouseShow();
}

void Browser::DrawList() {
  MouseHide();
  SetFillStyle(FillStyle::Solid, fill);
  Bar(x + 3, y + 16, x + 110, y + 174);
  for (int k = 0; k < BrowserRows && top + k <= count; ++k) {
    DrawText(x + 2, y + 18 + 16 * k, Colour::LightGrey, WithShadow, BrowserRowText(list[top + k - 1]));
  }
  MouseShow();
}

void Browser::DrawMark(bool on) {
  MouseHide();
  // The frame sits on row selected - top + 1 (1..10), 16 pixels a row; drawn in the fill colour it
  // erases the mark.
  DrawFrame(x + 2, y + 16 * (selected - top + 1), 108, 12, on ? light : fill, on ? dark : fill);
  MouseShow();
}

void Browser::ShowInformation() {
  std::string text = BrowserInformationText(list[selected - 1]);
  if (text == informationShown) return;
  informationShown = text;
  MouseHide();
  DrawBox(InfoX, InfoY, InfoWidth, InfoHeight, fill, light, dark);
  DrawText(InfoTextX, InfoTextY, Colour::LightGrey, WithShadow, text);
  MouseShow();
}

// An empty listing takes only a drive letter or Esc. False for Esc.
bool Browser::WaitForDriveOrEsc() {
  Bell();
  for (;;) {
    uint8_t key = ReadKey();
    if (key == Key::Extended) {
      ReadKey();  // an extended key's scan code is no letter
      continue;
    }
    // Upper-cased so that 'c' and 'C' both pick drive C.
    key = UpperCaseKey(key);
    if (key == Key::Esc) return false;
    if (IsDriveLetter(key)) {
      ChangeDrive(key);
      return true;
    }
  }
}

void Browser::Move(uint8_t scan) {
  const int oldTop = top;
  switch (scan) {
    case Scan::Home:
      selected = 1;
      top = 1;
      break;
    case Scan::Up:
      if (selected >= 2) {
        // Up on the first visible row scrolls the window up by one entry.
        if (selected == top) --top;
        --selected;
      }
      break;
    case Scan::Down:
      if (selected < count) {
        // Down on the bottom row scrolls the window down by one entry.
        if (selected == top + BrowserRows - 1) ++top;
        ++selected;
      }
      break;
    case Scan::PgUp:
    case Scan::Left:
      if (selected >= 2) {
        // Within the first ten entries, page up goes straight to the first. Otherwise both move
        // ten up, top no further than 1: selected 15 with top 12 becomes selected 5 with top 2.
        if (selected <= BrowserRows) {
          selected = top = 1;
        } else {
          selected -= BrowserRows;
          top = top <= BrowserRows ? 1 : top - BrowserRows;
        }
      }
      break;
    case Scan::PgDn:
    case Scan::Right:
      if (selected < count) {
        // Both move ten down. If the selection passes the end, the last entry is selected and the
        // window is pinned to LastTop: with 25 entries, selected 18 and top 11 become 25 and 16.
        selected += BrowserRows;
        top += BrowserRows;
        if (selected > count) {
          selected = count;
          top = LastTop();
        }
      }
      break;
    case Scan::End:
      selected = count;
      top = LastTop();
      break;
    default: break;
  }
  // The list is redrawn when the window scrolled. The page and End keys always redraw it, even
  // when top stayed the same.
  if (top != oldTop || scan == Scan::PgUp || scan == Scan::Left || scan == Scan::PgDn ||
      scan == Scan::Right || scan == Scan::End) {
    DrawList();
  }
}

Browser::PassEnd Browser::KeyLoop() {
  for (;;) {
    // Refreshed before every key, so that the bar follows the selection after each move.
    if (showInformation) ShowInformation();
    uint8_t key = ReadKey();
    if (key == Key::Extended) {
      uint8_t scan = ReadKey();
      // The mark is erased before Move changes selected and top, because DrawMark finds its row
      // from them.
      DrawMark(false);
      Move(scan);
      DrawMark(true);
      continue;
    }
    key = UpperCaseKey(key);
    if (key == Key::Esc) return PassEnd::Escape;
    if (IsDriveLetter(key)) {
      ChangeDrive(key);
      return PassEnd::Drive;
    }
    // Other keys are ignored; only Enter acts on the selected entry.
    if (key != Key::Enter) continue;
    const DirEntry& entry = list[selected - 1];
    if (!IsDirectory(entry)) return PassEnd::File;
    // A directory that cannot be entered (no permission, gone meanwhile) only rings the
    // bell; the listing stays.
    if (ChangeDirectory(entry.name)) return PassEnd::Directory;
    Bell();
  }
}

std::string Browser::Run() {
  // Taken before any directory or drive change, for ReturnTo on every exit.
  const std::string start = CurrentDirectory();
  if (showInformation) {
    MouseHide();
    // Only the empty bar is drawn here; ShowInformation fills it once an entry is selected.
    DrawBox(InfoX, InfoY, InfoWidth, InfoHeight, fill, light, dark);
    MouseShow();
  }
  for (;;) {
    DrawWindow();
    // An empty listing, such as a drive root with no subdirectories and no matching files, waits
    // for a drive letter or Esc until a listing has entries.
    list = ReadDirectory(mask);
    while (list.empty()) {
      if (!WaitForDriveOrEsc()) {
        ReturnTo(start);
        return std::string();
      }
      list = ReadDirectory(mask);
    }
    count = static_cast<int>(list.size());
    // Each new listing starts with its first entry selected and shown on the top row.
    selected = top = 1;
    DrawList();
    DrawMark(true);
    switch (KeyLoop()) {
      case PassEnd::Escape:
        ReturnTo(start);
        return std::string();
      case PassEnd::File: {
        // Read before ReturnTo, so that the path is built from the directory where the file was
        // chosen, the name appended straight to its text.
        std::string path = CurrentDirectory() + list[selected - 1].name;
        ReturnTo(start);
        return path;
      }
      case PassEnd::Directory:
      // Both go round again to read and draw the new current directory.
      case PassEnd::Drive: break;
    }
  }
}

}  // namespace

std::vector<DirEntry> ReadDirectory(std::string_view mask) {
  std::vector<DirEntry> directories;
  // Directories come from "*.*", so every subdirectory is listed whether or not it matches the
  // mask; ".." stays.
  for (DirEntry& e : FindFiles("*.*", AllAttributes)) {
    if (IsDirectory(e) && e.name != ".") directories.push_back(std::move(e));
  }
  std::vector<DirEntry> files;
  // Each ";"-separated pattern is searched in turn: for "*.wav;*.flac" the first pass takes 0..5
  // ("*.wav"), the second takes 6..12 ("*.flac"), and then start is 13 and the loop ends.
  for (size_t start = 0; start <= mask.size();) {
    size_t end = std::min(mask.find(';', start), mask.size());
    for (DirEntry& e : FindFiles(mask.substr(start, end - start), AllAttributes)) {
      // Keeps only entries that are neither directories nor volume labels.
      if ((e.attributes & (AttrDirectory | AttrVolume)) == 0) files.push_back(std::move(e));
    }
    start = end + 1;
  }
  SortByName(directories);
  SortByName(files);
  // The directories come first, followed by the files.
  directories.insert(directories.end(), std::make_move_iterator(files.begin()),
                     std::make_move_iterator(files.end()));
  return directories;
}

std::string BrowserName(std::string_view name) {
  std::string shown = ScreenText(name);
  if (shown.size() <= DosNameChars) return shown;
  size_t dot = shown.rfind('.');
  std::string extension;
  // dot > 0 keeps a name that starts with its only dot from being taken as all extension.
  if (dot != std::string::npos && dot > 0 && shown.size() - dot <= LongestKeptExtension) {
    extension = shown.substr(dot);
  }
  // "verylongname.flac" (17 characters) keeps ".flac", and 12 - 1 - 5 = 6 start characters give
  // "verylo~.flac"; without a kept extension, 11 start characters and "~" remain.
  return shown.substr(0, DosNameChars - 1 - extension.size()) + "~" + extension;
}

std::string BrowserRowText(const DirEntry& entry) {
  std::string name = BrowserName(entry.name);
  std::string text = IsDirectory(entry) ? "<" + name + ">" : " " + name + " ";
  // A 12-character name gives 14 characters ("<" or a blank on each side), so at least one blank
  // always follows.
  if (text.size() < RowChars) text.append(RowChars - text.size(), ' ');
  return text;
}

std::string BrowserInformationText(const DirEntry& entry) {
  std::string name = BrowserName(entry.name);
  std::string size = std::to_string(entry.size);
  std::string text = name;
  // Blanks bring name and size to 22 columns: "a.wav" and "1024" get 13. Longer pairs are joined
  // with no blank.
  if (name.size() + size.size() < NameAndSizeChars) text.append(NameAndSizeChars - name.size() - size.size(), ' ');
  text += size;
  char stamp[40];
  // The remainders keep each non-negative field to its four or two digits, so the stamp fits its
  // buffer.
  std::snprintf(stamp, sizeof stamp, "  %04d-%02d-%02d %02d:%02d ", entry.year % 10000, entry.month % 100,
                entry.day % 100, entry.hour % 100, entry.minute % 100);
  text += stamp;
  text += (entry.attributes & AttrDirectory) ? "DIR " : "    ";
  text += (entry.attributes & AttrReadOnly) ? "R/O " : "    ";
  text += (entry.attributes & AttrArchive) ? "Arc " : "    ";
  text += (entry.attributes & AttrHidden) ? "Hid " : "    ";
  text += (entry.attributes & AttrSystem) ? "Sys" : "  ";
  return text;
}

std::string BrowseFile(int x, int y, int fill, int light, int dark, std::string_view title,
                       bool showInformation, std::string_view mask) {
  return Browser(x, y, fill, light, dark, title, showInformation, mask).Run();
}
