#include "list_editor/list_files.h"

#include "host/files.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/upper_case.h"
#include "ui/colours.h"
#include "ui/input_line.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"
#include "wav/track_time.h"

namespace {

constexpr const char* CantOpenText = "Can't open file";
constexpr const char* OverwriteQuestion = "File already exist. Overwrite (Y/N) ?";
constexpr const char* ListExtension = ".LST";

// An existing file is replaced only when the user says so.
bool MayWrite(const std::string& name) {
  DosFile existing;
  if (!existing.Open(name)) return true;
  existing.Close();
  MouseHide();
  bool yes = AskSystemRequest(OverwriteQuestion);
  MouseShow();
  return yes;
}

void TellCantOpen() {
  MouseHide();
  MessageBox(CantOpenText);
  MouseShow();
}

// Both lists: the first under its name, then the second beside it. A second list that
// cannot be written is reported too, so that nobody believes it was saved; the first
// stays written.
void WriteBothLists(const std::string& firstName, const std::string& secondName, bool& firstWritten) {
  firstWritten = SavePlaylist(firstName, firstPlaylist);
  if (!firstWritten) {
    TellCantOpen();
    return;
  }
  if (!SavePlaylist(secondName, secondPlaylist)) TellCantOpen();
}

bool HasListExtension(const std::string& name) {
  return HasExtension(name, ListExtension);
}

// The fields dialog: the digits 1..4 switch their field, Enter prints, Esc gives up.
bool ChooseFields(PrintFields& fields) {
  static constexpr const char* Labels[] = {"1. Track Number", "2. File Name", "3. Track Title", "4. Track Time"};
  bool* flags[] = {&fields.number, &fields.name, &fields.title, &fields.time};
  MouseHide();
  DrawTitledBox(220, 260, 200, 68, Colour::Grey, Colour::White, Colour::DimGrey, " Fields For Printing ");
  for (int k = 1; k <= 4; ++k) DrawText(226, 268 + 12 * k, Colour::White, WithShadow, Labels[k - 1]);
  for (;;) {
    for (int k = 1; k <= 4; ++k) {
      DrawBox(390, 267 + 12 * k, 24, 10, Colour::Grey, Colour::Grey, Colour::Grey);
      DrawText(390, 268 + 12 * k, Colour::White, WithShadow, *flags[k - 1] ? "ON" : "OFF");
    }
    MouseShow();
    uint8_t key = ReadKey();
    MouseHide();
    if (key == Key::Extended) {
      ReadKey();  // a whole extended key does nothing here
      continue;
    }
    if (key == Key::Enter) break;
    if (key == Key::Esc) {
      MouseShow();
      return false;
    }
    if (key >= '1' && key <= '4') *flags[key - '1'] = !*flags[key - '1'];
  }
  MouseShow();
  return true;
}

}  // namespace

std::string PrintLine(int i, const Track& track, const PrintFields& fields) {
  std::string line;
  if (fields.number) line += std::to_string(i) + ". ";
  if (fields.name) line += track.name + " ";
  if (fields.title) line += track.title + " ";
  if (fields.time) line += FormatTrackTime(track.time) + " ";
  return line;
}

void SaveLists() {
  if (ListFileName.empty()) return;  // a single track's lists get a name with Shift-F2 first
  bool firstWritten = false;
  WriteBothLists(ListFileName, SecondListFileName, firstWritten);
}

void SaveListsAs() {
  std::string name;
  if (!AskFileName(200, Colour::White, Colour::DimGrey, ListFileName, name)) return;
  if (!HasListExtension(name)) {
    MouseHide();
    MessageBox("Playlist must have .lst extension");
    MouseShow();
    return;
  }
  if (!MayWrite(name)) return;
  bool firstWritten = false;
  std::string secondName = CompanionListName(name);
  WriteBothLists(name, secondName, firstWritten);
  if (!firstWritten) return;
  ListFileName = name;
  SecondListFileName = secondName;
}

void PrintPlaylist(PrintFields& fields) {
  std::string name;
  if (!AskFileName(140, Colour::LightGrey, Colour::DarkGrey, std::string(), name) || name.empty()) return;
  if (!ChooseFields(fields)) return;
  if (!MayWrite(name)) return;
  std::string text;
  for (int i = 1; i <= firstPlaylist.count; ++i) text += PrintLine(i, firstPlaylist.tracks[i], fields) + "\r\n";
  if (!WriteTextFile(name, text)) TellCantOpen();
}
