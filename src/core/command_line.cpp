/*
 * Turns the program's arguments into the start-up state: a single WAV file becomes the only entry
 * of the first playlist, while an argument beginning with "@" names a list file that is loaded
 * into the first playlist, with its companion list loaded into the second. Any failure ends the
 * program with a message. LoadCommandLine clears both list names and the second playlist first, so
 * nothing from an earlier start is left behind.
 */
#include "core/command_line.h"

#include "core/main_loop.h"
#include "core/startup.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/runtime.h"
#include "host/upper_case.h"
#include "playlist/playlist.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"
#include "ui/track_load.h"
#include "wav/track_time.h"
#include "wav/track_file.h"

namespace {

constexpr size_t ListNameMax = 255;

// The one track of a start with a single WAV file.
void LoadSingleFile(const std::string& name) {
  // Playlist entries count from 1, so the single file goes in slot 1 and the count becomes 1.
  Track& track = firstPlaylist.tracks[1];
  track.name = name;
  track.title.clear();
  DosFile file;
  if (!file.Open(track.name)) FailureExit("Can't open file !!!");
  if (const char* problem = HeaderProblemText(CheckTrackFile(file))) {
    MessageBox(problem);
    CloseGraphicsMode();
    ExitProgram(ExitAfterError);
  }
  track.time = ComputeTrackTime();
  firstPlaylist.count = 1;
}

void LoadListFiles(const std::string& argument) {
  // Drops the "@" and keeps at most 255 characters, so "@SONGS.LST" gives "SONGS.LST".
  ListFileName = argument.substr(1, ListNameMax);
  if (!HasExtension(ListFileName, ".LST")) {
    FailureExit("Playlist file must have .lst extension !!!");
  }
  SecondListFileName = CompanionListName(ListFileName);
  if (!LoadPlaylist(ListFileName, firstPlaylist)) FailureExit("Can't open list file !!!");
  if (firstPlaylist.count == 0) FailureExit(NoPlayableTrackText);
  LoadPlaylist(SecondListFileName, secondPlaylist);  // a missing second list just stays empty
}

}  // namespace

uint8_t LoadCommandLine(const std::vector<std::string>& args) {
  ListFileName.clear();
  SecondListFileName.clear();
  secondPlaylist.count = 0;
  if (args[0].empty() || args[0][0] != '@') {
    LoadSingleFile(args[0]);
  } else {
    LoadListFiles(args[0]);
  }
  if (args.size() == 2) {
    if (UpperCaseText(args[1]) != "/PG") ShowUsage();
    return Key::Enter;
  }
  return StartKey;
}
