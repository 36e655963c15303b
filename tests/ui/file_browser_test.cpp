// The file browser as a user meets it: directories made here, keys from an input script on
// the virtual clock, the rows and the information bar read back from screenshots, and the
// current directory before and after.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

#include "host/charset.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/screen.h"
#include "host/script.h"
#include "support/shot_check.h"
#include "support/support.h"
#include "support/wav_files.h"
#include "ui/colours.h"
#include "ui/file_browser.h"
#include "ui/toolkit.h"

namespace fs = std::filesystem;

namespace {

// The browser as the list editor opens it.
constexpr int X = 270, Y = 160;
constexpr int RowX = X + 2;
constexpr int RowY(int k) { return Y + 18 + 16 * k; }

// SONG.WAV of 1234567 bytes from 15 July 1996, 12:05, with the archive bit: name, blanks
// up to 22 characters with the size, the date and time, eight blanks for DIR and R/O,
// "Arc ", four blanks for Hid and two for Sys.
const std::string SongInformation =
    "SONG.WAV" + std::string(7, ' ') + "1234567" + "  1996-07-15 12:05 " + std::string(8, ' ') + "Arc " +
    std::string(4, ' ') + std::string(2, ' ');

void MakeWav(const std::string& path) { WriteFileBytes(path, WavBytes(44100, 2, 16, std::vector<uint8_t>(400))); }

// The local time of a file, as the information bar shows it.
void SetModified(const std::string& path, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  time_t when = std::mktime(&local);
  utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

class FileBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockKind(ClockKind::Virtual);
    ResetScreen();
    ProgramPalette();  // the shots are read back through it
    ClearKeyBuffer();
    before = fs::current_path();
    fs::current_path(dir.Path());
  }
  void TearDown() override { fs::current_path(before); }

  std::string Browse(const std::string& keys) {
    WriteText(shots / "keys.script", keys);
    std::string error;
    EXPECT_TRUE(LoadScript(shots / "keys.script", error)) << error;
    return BrowseFile(X, Y, Colour::Grey, Colour::White, Colour::DarkGrey, " WAV ", true, "*.wav");
  }
  std::string Shot(const std::string& name) { return "shot " + (shots / name) + "\n"; }
  ::Shot Load(const std::string& name) { return LoadShot(shots / name); }

  // Row k shows the entry's text (its trailing blanks lie beyond the box). The first cell
  // is left out: the selection mark's left edge runs through it.
  static bool ShowsRow(const ::Shot& s, int k, std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return ShotShowsText(s, RowX + 8, RowY(k), Colour::LightGrey, true, text.substr(1));
  }
  static bool RowEmpty(const ::Shot& s, int k) {
    return CountColour(s, X + 3, RowY(k) - 1, X + 110, RowY(k) + 7, Colour::Grey) == 108 * 9;
  }
  // The selection mark's top-left corner is lit, in row k.
  static bool MarkOn(const ::Shot& s, int k) { return s.At(X + 2, Y + 16 * (k + 1)) == Colour::White; }

  fs::path before;
  TempDir dir, shots;
};

}  // namespace

TEST_F(FileBrowser, DirectoriesThenMatchingFilesEachByName) {
  for (const char* sub : {"B", "A", "X.WAV"}) fs::create_directory(dir / sub);
  for (const char* file : {"Z.WAV", "C.WAV", "notes.txt", "b.wav", "0.WAV"}) MakeWav(dir / file);
  std::vector<std::string> names;
  for (const DirEntry& e : ReadDirectory("*.wav")) names.push_back(e.name);
  // the mask only filters files; names compare byte by byte, so upper case comes first
  EXPECT_EQ(names, (std::vector<std::string>{"..", "A", "B", "X.WAV", "0.WAV", "C.WAV", "Z.WAV", "b.wav"}));
}

TEST_F(FileBrowser, RowAndInformationTexts) {
  DirEntry song{"SONG.WAV", AttrArchive, 1234567, 1996, 7, 15, 12, 5, 0};
  EXPECT_EQ(BrowserRowText(song), " SONG.WAV      ");
  EXPECT_EQ(BrowserInformationText(song), SongInformation);
  DirEntry up{"..", static_cast<uint8_t>(AttrDirectory | AttrReadOnly | AttrHidden), 0, 2001, 12, 3, 9, 30, 0};
  EXPECT_EQ(BrowserRowText(up), "<..>           ");
  EXPECT_EQ(BrowserInformationText(up),
            ".." + std::string(19, ' ') + "0  2001-12-03 09:30 " + "DIR " + "R/O " + "    " + "Hid " + "  ");

  struct Case {
    std::string name, shown;
  } names[] = {
      {"SONG1.WAV", "SONG1.WAV"},
      {"twelve_chars", "twelve_chars"},
      {"a_very_long_song_name.wav", "a_very_~.wav"},
      {"Symphony No 9.flac", "Sympho~.flac"},  // a five-letter extension stays whole
      {"a_long_directory_name", "a_long_dire~"},
      {"Żółta łódź.wav", ScreenText("Żółta ł~.wav")},
  };
  for (const Case& c : names) EXPECT_EQ(BrowserName(c.name), c.shown) << c.name;
}

TEST_F(FileBrowser, ScrollsPastTheVisibleRows) {
  // 24 files and ".." make 25 entries
  std::vector<std::string> files;
  for (int i = 1; i <= 24; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%02d.WAV", i);
    files.push_back(name);
    MakeWav(dir / name);
  }
  auto entry = [&](int n) { return n == 1 ? std::string("<..>") : " " + files[n - 2]; };
  std::string keys = Shot("first.png") + "key End\n" + Shot("end.png");
  for (int i = 0; i < 11; ++i) keys += "key Up\n";
  keys += Shot("fourteen.png") + "key PgDn\n" + Shot("pgdn.png") + "key Home\n" + Shot("home.png") +
          "key PgDn\nkey Down\n" + Shot("eleven.png") + "key Esc\n";
  EXPECT_EQ(Browse(keys), "");

  ::Shot first = Load("first.png");
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(ShowsRow(first, k, entry(k + 1))) << k;
  EXPECT_TRUE(MarkOn(first, 0));
  // End selects entry 25 and shows 16..25
  ::Shot end = Load("end.png");
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(ShowsRow(end, k, entry(16 + k))) << k;
  EXPECT_TRUE(MarkOn(end, 9));
  // eleven times Up from 25: entry 14 at the top
  ::Shot fourteen = Load("fourteen.png");
  EXPECT_TRUE(ShowsRow(fourteen, 0, entry(14)));
  EXPECT_TRUE(MarkOn(fourteen, 0));
  // PgDn from 14 with top 14: entry 24 at the top, then 25, then empty rows
  ::Shot pgdn = Load("pgdn.png");
  EXPECT_TRUE(ShowsRow(pgdn, 0, entry(24)));
  EXPECT_TRUE(ShowsRow(pgdn, 1, entry(25)));
  for (int k = 2; k < 10; ++k) EXPECT_TRUE(RowEmpty(pgdn, k)) << k;
  EXPECT_TRUE(MarkOn(pgdn, 0));
  EXPECT_TRUE(ShotShowsText(pgdn, 82, 445, Colour::LightGrey, true, BrowserInformationText(ReadDirectory("*.wav")[23])));
  ::Shot home = Load("home.png");
  EXPECT_TRUE(ShowsRow(home, 0, entry(1)));
  EXPECT_TRUE(MarkOn(home, 0));
  // PgDn from the top selects 11 and shows 11..20; Down moves the mark within them
  ::Shot eleven = Load("eleven.png");
  EXPECT_TRUE(ShowsRow(eleven, 0, entry(11)));
  EXPECT_TRUE(MarkOn(eleven, 1));
  EXPECT_EQ(fs::current_path(), fs::path(dir.Path()));
}

TEST_F(FileBrowser, InformationBarOfAKnownFile) {
  WriteFileBytes(dir / "SONG.WAV", std::vector<uint8_t>(1234567, 0));
  SetModified(dir / "SONG.WAV", 1996, 7, 15, 12, 5);
  EXPECT_EQ(Browse("key Down\n" + Shot("info.png") + "key Esc\n"), "");
  ::Shot s = Load("info.png");
  EXPECT_EQ(s.At(78, 440), Colour::White) << "the bar is a box in the browser's colours";
  EXPECT_EQ(s.At(566, 456), Colour::DarkGrey);
  EXPECT_TRUE(ShotShowsText(s, 82, 445, Colour::LightGrey, true, SongInformation));
}

TEST_F(FileBrowser, WalksDirectoriesAndRestoresTheStart) {
  fs::create_directories(dir / "music/sub");
  MakeWav(dir / "music/SONG1.WAV");
  MakeWav(dir / "music/sub/DEEP.WAV");
  fs::create_directory(dir / "texts");
  WriteText(dir / "texts/readme.txt", "no wav");
  std::string start = dir.Path();
  struct Case {
    const char* keys;
    std::string path;
  } cases[] = {
      // .. music: into music, past sub to SONG1.WAV
      {"key Down\nkey Enter\nkey Down\nkey Down\nkey Enter\n", start + "/music/SONG1.WAV"},
      {"key Down\nkey Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\n", start + "/music/sub/DEEP.WAV"},
      // ".." goes up and back down
      {"key Down\nkey Enter\nkey Enter\nkey Down\nkey Enter\nkey Down\nkey Down\nkey Enter\n",
       start + "/music/SONG1.WAV"},
      {"key Down\nkey Enter\nkey Down\nkey Enter\nkey Esc\n", ""},
      // a drive that does not exist keeps the listing; C: is the root
      {"key d\nkey Down\nkey Enter\nkey Down\nkey Down\nkey Enter\n", start + "/music/SONG1.WAV"},
      {"key c\nkey Esc\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Browse(c.keys), c.path) << c.keys;
    EXPECT_EQ(fs::current_path(), fs::path(start)) << c.keys;
  }
  // a directory with no WAV file and no subdirectory lists only the way up
  EXPECT_EQ(Browse("key End\nkey Enter\n" + Shot("nowav.png") + "key Esc\n"), "");
  ::Shot nowav = Load("nowav.png");
  EXPECT_TRUE(ShowsRow(nowav, 0, "<..>"));
  EXPECT_TRUE(RowEmpty(nowav, 1));
}

TEST_F(FileBrowser, NamesTheFontCannotShowStillOpen) {
  std::string polish = "Żółta łódź i bardzo długi tytuł.wav";
  MakeWav(dir / polish);
  std::string path = Browse(Shot("polish.png") + "key Down\nkey Enter\n");
  EXPECT_EQ(path, dir / polish);
  DosFile chosen;
  EXPECT_TRUE(chosen.Open(path));
  EXPECT_TRUE(ShowsRow(Load("polish.png"), 1, " " + ScreenText("Żółta ł~.wav")));
}

// The root of a drive with nothing in it: the bell, then only a drive letter or Esc.
TEST_F(FileBrowser, EmptyRootTakesOnlyADriveOrEsc) {
  if (geteuid() != 0) GTEST_SKIP() << "making an empty root needs chroot";
  fs::create_directory(dir / "root");
  WriteText(shots / "keys.script", "key Tab\nkey F7\nkey Enter\nkey d\nkey c\nkey Esc\n");
  std::string script = shots / "keys.script";
  pid_t child = fork();
  if (child == 0) {
    std::string error;
    if (!LoadScript(script, error) || chroot((dir / "root").c_str()) != 0 || chdir("/") != 0) _exit(2);
    std::string chosen = BrowseFile(X, Y, Colour::Grey, Colour::White, Colour::DarkGrey, " WAV ", true, "*.wav");
    _exit(chosen.empty() && fs::current_path() == "/" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
