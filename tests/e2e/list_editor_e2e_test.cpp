// The list editor as a user meets it: kora run headless on tracks and lists made here,
// driven by input scripts; its screenshots read back at the editor's places, and the
// lists and printouts it wrote read back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/charset.h"
#include "list_editor/list_layout.h"
#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace fs = std::filesystem;

namespace {

using Colour::White, Colour::Yellow;
const std::string Overwrite = "File already exist. Overwrite (Y/N) ?";

// 16-bit stereo at 44100 Hz, the given hundredths of a second long.
std::vector<uint8_t> Track(int hundredths) {
  return WavBytes(44100, 2, 16, std::vector<uint8_t>(static_cast<size_t>(hundredths) * 1764));
}

class ListEditorRun : public ::testing::Test, public KoraSession {
 protected:
  ProgramRun Run(const std::vector<std::string>& args, const std::string& script) {
    ProgramRun run = RunHeadless(args, script);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }
  Shot Load(const std::string& name) { return LoadShot(dir / name); }
  // A shot by its full path: the file browser changes the current directory meanwhile.
  std::string ShotLine(const std::string& name) { return "shot " + (dir / name) + "\n"; }
  std::string Read(const std::string& name) { return ReadText(dir / name); }
  std::string Home() { return fs::canonical(dir.Path()).string(); }

  // A list file of tracks name i.wav with the given titles, each a second long.
  void MakeList(const std::string& listName, const std::vector<std::string>& titles, const std::string& prefix) {
    std::string text;
    for (size_t i = 0; i < titles.size(); ++i) {
      std::string name = prefix + std::to_string(i + 1) + ".wav";
      WriteFileBytes(dir / name, Track(100));
      text += name + "  " + titles[i] + "\r\n";
    }
    WriteText(dir / listName, text);
  }
};

// The row text of a slot, in the colour, shown in font codes.
bool RowShows(const Shot& s, int slot, int colour, const std::string& text) {
  RowPlace row = RowOf(slot);
  return ShotShowsText(s, row.x0 + RowTextDx, row.y + RowTextDy, colour, true, ScreenText(text));
}
bool RowTime(const Shot& s, int slot, int colour, const std::string& time) {
  RowPlace row = RowOf(slot);
  return ShotShowsText(s, row.x0 + RowTimeDx, row.y + RowTextDy, colour, true, time);
}
// No text in the slot's row.
bool RowEmpty(const Shot& s, int slot) {
  RowPlace row = RowOf(slot);
  return CountColour(s, row.x0 + RowTextDx, row.y + 2, row.x0 + RowWidth - 2, row.y + 11, Yellow) == 0 &&
         CountColour(s, row.x0 + RowTextDx, row.y + 2, row.x0 + RowWidth - 2, row.y + 11, White) == 0;
}
// An input field's text from its second character on (the blinking cursor may stand on
// the first).
bool FieldShows(const Shot& s, int x, int y, const std::string& text) {
  return ShotShowsText(s, x + 8, y, White, true, ScreenText(text).substr(1));
}
bool TitleBarShows(const Shot& s, const std::string& title) {
  return ShotShowsText(s, TitleBarX + 4, TitleBarY + 4, White, true, ScreenText(title));
}

}  // namespace

// From a single track to two saved lists and a printout: Insert through the browser, F3 on
// a directory, F6, F8, F7, a title, Shift-F2, F2 and Alt-P.
TEST_F(ListEditorRun, BuildsSavesAndPrintsAListFromNothing) {
  WriteFileBytes(dir / "one.wav", Track(100));
  fs::create_directories(dir / "extra");
  fs::create_directories(dir / "music/sub");
  WriteFileBytes(dir / "extra/ALONE.WAV", Track(400));
  WriteFileBytes(dir / "music/SONG1.WAV", Track(100));
  WriteFileBytes(dir / "music/SONG2.WAV", Track(200));
  WriteFileBytes(dir / "music/SONG3.WAV", Track(300));
  WriteText(dir / "music/notes.txt", "not a track");
  const std::string alone = Home() + "/extra/ALONE.WAV";

  std::string script =
      "key Alt-P\n" + ShotLine("start.png") +
      // the browser: .. extra music one.wav; into extra, ALONE.WAV
      "key Ins\n" + ShotLine("browser.png") + "key Down\nkey Enter\nkey Down\n" + ShotLine("alone.png") +
      "key Enter\n" + ShotLine("inserted.png") +
      // every WAV file of music, by name
      "key F3\n" + ShotLine("directory.png") + "type music\nkey Enter\n" + ShotLine("added.png") +
      // SONG3 two places up: one ALONE SONG3 SONG1 SONG2
      "key F6\nkey Up\nkey Up\nkey Enter\n" + ShotLine("moved.png") +
      // one and ALONE to the second list, then the lists change places
      "key Home\nkey F8\nkey F8\n" + ShotLine("second.png") + "key F7\n" + ShotLine("exchanged.png") +
      "key Down\nkey Space\n" + ShotLine("title.png") + "type Alone in \ntype the dark\nkey Enter\n" +
      "key Shift-F2\ntype party.lst\nkey Enter\n" + ShotLine("saved.png") +
      // back to the music in front, saved under the same names without a question
      "key F7\nkey F2\n" +
      // printed without titles
      "key Alt-P\ntype print.txt\nkey Enter\n" + ShotLine("fields.png") + "key 3\n" + ShotLine("toggled.png") +
      "key Enter\n" + ShotLine("printed.png") + "key Esc\n" + ShotLine("main.png") + "key Esc\n";
  Run({"one.wav"}, script);

  EXPECT_EQ(Read("party.lst"),
            "music\\SONG3.WAV  music\\SONG3.WAV\r\n"
            "music\\SONG1.WAV  music\\SONG1.WAV\r\n"
            "music\\SONG2.WAV  music\\SONG2.WAV\r\n");
  EXPECT_EQ(Read("party.sec"), "one.wav  \r\n" + alone + "  Alone in the dark\r\n");
  EXPECT_EQ(Read("print.txt"),
            "1. music\\SONG3.WAV 00:03.00 \r\n"
            "2. music\\SONG1.WAV 00:01.00 \r\n"
            "3. music\\SONG2.WAV 00:02.00 \r\n");
  for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << "a temporary was left: " << name;

  Shot start = Load("start.png");
  EXPECT_TRUE(ShotShowsText(start, 4, 6, Yellow, true, "Playlist : "));
  EXPECT_TRUE(ShotShowsText(start, 520, 6, Yellow, true, "TT : 00:01.00"));
  EXPECT_TRUE(ShotShowsText(start, 4, 18, White, true, "F1 - help"));
  EXPECT_TRUE(ShotShowsText(start, 4, 33, White, true, "01."));
  EXPECT_TRUE(ShotShowsText(start, 324, 467, White, true, "64."));
  EXPECT_TRUE(RowTime(start, 1, White, "00:01.00"));
  EXPECT_EQ(start.At(0, 30), Colour::LightGrey);
  EXPECT_EQ(start.At(319, 43), Colour::DarkGrey);

  Shot browser = Load("browser.png");
  EXPECT_TRUE(ShotShowsText(browser, 280, 178, Colour::LightGrey, true, "..>"));
  EXPECT_TRUE(ShotShowsText(browser, 280, 194, Colour::LightGrey, true, "extra>"));
  EXPECT_TRUE(ShotShowsText(browser, 280, 210, Colour::LightGrey, true, "music>"));
  EXPECT_TRUE(ShotShowsText(browser, 280, 226, Colour::LightGrey, true, "one.wav"));
  EXPECT_TRUE(ShotShowsText(Load("alone.png"), 82, 445, Colour::LightGrey, true, "ALONE.WAV       705644"));

  Shot inserted = Load("inserted.png");
  EXPECT_TRUE(RowTime(inserted, 2, White, "00:04.00"));
  EXPECT_TRUE(ShotShowsText(inserted, 520, 6, Yellow, true, "TT : 00:05.00"));

  Shot directory = Load("directory.png");
  EXPECT_EQ(directory.At(190, 200), White);
  EXPECT_TRUE(FieldShows(directory, 196, 218, "C:\\"));

  Shot added = Load("added.png");
  EXPECT_TRUE(RowShows(added, 3, Yellow, "music\\SONG1.WAV"));
  EXPECT_TRUE(RowShows(added, 4, Yellow, "music\\SONG2.WAV"));
  EXPECT_TRUE(RowShows(added, 5, White, "music\\SONG3.WAV"));
  EXPECT_TRUE(TitleBarShows(added, "music\\SONG3.WAV"));
  EXPECT_TRUE(ShotShowsText(added, 520, 6, Yellow, true, "TT : 00:11.00"));

  Shot moved = Load("moved.png");
  EXPECT_TRUE(RowShows(moved, 3, White, "music\\SONG3.WAV"));
  EXPECT_TRUE(RowShows(moved, 4, Yellow, "music\\SONG1.WAV"));

  Shot second = Load("second.png");
  EXPECT_TRUE(RowShows(second, 1, White, "music\\SONG3.WAV"));
  EXPECT_TRUE(RowTime(second, 3, Yellow, "00:02.00"));
  EXPECT_TRUE(RowEmpty(second, 4)) << "three tracks left";
  EXPECT_TRUE(RowTime(Load("exchanged.png"), 2, Yellow, "00:04.00"));

  Shot title = Load("title.png");
  EXPECT_EQ(title.At(70, 200), White);
  EXPECT_TRUE(ShotShowsText(title, 70 + (500 - 8 * 13) / 2, 204, Colour::LightGrey, true, " Track title "));

  Shot saved = Load("saved.png");
  EXPECT_TRUE(ShotShowsText(saved, ListNameX, 6, Colour::Green, true, "party.lst"));
  EXPECT_TRUE(RowShows(saved, 2, White, "Alone in the dark"));
  EXPECT_TRUE(TitleBarShows(saved, "Alone in the dark"));

  Shot fields = Load("fields.png");
  const char* labels[] = {"1. Track Number", "2. File Name", "3. Track Title", "4. Track Time"};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(ShotShowsText(fields, 226, 268 + 12 * k, White, true, labels[k - 1])) << k;
    EXPECT_TRUE(ShotShowsText(fields, 390, 268 + 12 * k, White, true, "ON")) << k;
  }
  EXPECT_TRUE(ShotShowsText(Load("toggled.png"), 390, 304, White, true, "OFF"));
  EXPECT_TRUE(ShotShowsText(Load("toggled.png"), 390, 292, White, true, "ON"));
  EXPECT_TRUE(RowShows(Load("printed.png"), 1, White, "music\\SONG3.WAV"));
  EXPECT_TRUE(ShotShowsTrackIndex(Load("main.png"), "1/3"));
}

// Printouts with every choice of fields; the fields keep their state until the editor is
// left; an existing file is replaced only when the user says so.
TEST_F(ListEditorRun, PrintoutFieldsAndOverwriteQuestion) {
  WriteFileBytes(dir / "SONG1.WAV", Track(100));
  WriteFileBytes(dir / "SONG2.WAV", Track(200));
  // 03:25.12 as 8-bit mono at 8000 Hz
  WriteFileBytes(dir / "SONG3.WAV", WavBytes(8000, 1, 8, std::vector<uint8_t>(1640960, 0x80)));
  WriteText(dir / "list.lst", "SONG1.WAV  First\r\nSONG2.WAV  Second\r\nSONG3.WAV  Intro\r\n");
  WriteText(dir / "old.txt", "old\r\n");
  const std::string full =
      "1. SONG1.WAV First 00:01.00 \r\n2. SONG2.WAV Second 00:02.00 \r\n3. SONG3.WAV Intro 03:25.12 \r\n";
  std::string script = std::string("key Alt-P\n") +
                       "key Alt-P\ntype full.txt\nkey Enter\nkey Enter\n" +
                       // numbers and names off, then a refused overwrite
                       "key Alt-P\ntype full.txt\nkey Enter\nkey 1\nkey 2\nkey Enter\n" + ShotLine("ask.png") +
                       "key n\n" +
                       // the fields are still off; this time yes
                       "key Alt-P\ntype old.txt\nkey Enter\n" + ShotLine("kept.png") + "key Enter\nkey y\n" +
                       // all fields off: empty lines; Esc in the fields dialog writes nothing
                       "key Alt-P\ntype empty.txt\nkey Enter\nkey 3\nkey 4\nkey Enter\n"
                       "key Alt-P\ntype none.txt\nkey Enter\nkey Esc\n"
                       // an empty name or Esc asks nothing more
                       "key Alt-P\nkey Enter\nkey Alt-P\nkey Esc\n"
                       // a new visit starts with every field on
                       "key Esc\nkey Alt-P\nkey Alt-P\ntype again.txt\nkey Enter\nkey Enter\nkey Esc\nkey Esc\n";
  Run({"@list.lst"}, script);
  EXPECT_EQ(Read("full.txt"), full) << "a refused overwrite leaves the old printout";
  EXPECT_NE(Read("full.txt").find("3. SONG3.WAV Intro 03:25.12 \r\n"), std::string::npos);
  EXPECT_EQ(Read("old.txt"), "First 00:01.00 \r\nSecond 00:02.00 \r\nIntro 03:25.12 \r\n");
  EXPECT_EQ(Read("empty.txt"), "\r\n\r\n\r\n");
  EXPECT_FALSE(fs::exists(dir / "none.txt"));
  EXPECT_EQ(Read("again.txt"), full);
  EXPECT_TRUE(ShotShowsRequest(Load("ask.png"), Overwrite));
  Shot kept = Load("kept.png");
  EXPECT_TRUE(ShotShowsText(kept, 390, 280, White, true, "OFF"));
  EXPECT_TRUE(ShotShowsText(kept, 390, 292, White, true, "OFF"));
  EXPECT_TRUE(ShotShowsText(kept, 390, 304, White, true, "ON"));
}

// Saving: F2 waits for a name after a single track; Shift-F2 wants ".LST", asks before it
// replaces a list, and names both files for F2; a second list that cannot be written says so.
TEST_F(ListEditorRun, SavingUnderNamesAndItsRefusals) {
  WriteFileBytes(dir / "one.wav", Track(100));
  WriteText(dir / "old.lst", "keep me\r\n");
  fs::create_directory(dir / "locked.sec");
  std::string script = "key Alt-P\nkey F2\n" + ShotLine("nothing.png") +
                       "key Shift-F2\ntype party.txt\nkey Enter\n" + ShotLine("extension.png") + "key Esc\n" +
                       "key Shift-F2\ntype old.lst\nkey Enter\n" + ShotLine("ask.png") + "key n\n" +
                       "key Shift-F2\ntype locked.LST\nkey Enter\n" + ShotLine("second.png") + "key Enter\n" +
                       ShotLine("named.png") + "key Esc\nkey Esc\n";
  Run({"one.wav"}, script);
  std::vector<std::string> names = dir.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "party.txt"), 0);
  EXPECT_EQ(Read("old.lst"), "keep me\r\n") << "a refused overwrite leaves the old list";
  EXPECT_FALSE(fs::exists(dir / "old.sec"));
  EXPECT_EQ(Read("locked.LST"), "one.wav  \r\n") << "the first list is written though the second cannot be";
  EXPECT_TRUE(fs::is_directory(dir / "locked.sec"));
  EXPECT_TRUE(ShotShowsText(Load("named.png"), ListNameX, 6, Colour::Green, true, "locked.LST"));

  Shot nothing = Load("nothing.png");
  EXPECT_TRUE(RowTime(nothing, 1, White, "00:01.00")) << "F2 without a name does nothing";
  EXPECT_TRUE(ShotShowsMessageBox(Load("extension.png"), "Playlist must have .lst extension"));
  EXPECT_TRUE(ShotShowsRequest(Load("ask.png"), Overwrite));
  EXPECT_TRUE(ShotShowsMessageBox(Load("second.png"), "Can't open file"));
}

// F2 rewrites both files of a list without a question; a list named on the command line
// proposes its own name to Shift-F2.
TEST_F(ListEditorRun, F2WritesBothFilesOfANamedList) {
  MakeList("party.lst", {"One", "Two", "Three"}, "t");
  std::string script = "key Alt-P\nkey Down\nkey F8\nkey F2\n" + ShotLine("saved.png") +
                       "key Shift-F2\n" + ShotLine("proposal.png") + "key Esc\nkey Esc\nkey Esc\n";
  Run({"@party.lst"}, script);
  EXPECT_EQ(Read("party.lst"), "t1.wav  One\r\nt3.wav  Three\r\n");
  EXPECT_EQ(Read("party.sec"), "t2.wav  Two\r\n");
  EXPECT_TRUE(FieldShows(Load("proposal.png"), 196, 218, "party.lst"));
}

// Up and Down stop at the ends; Delete keeps the last track; F8 of the only track brings
// the second list to the front with the track at its end; a full second list takes nothing.
TEST_F(ListEditorRun, EdgesOfTheLists) {
  MakeList("three.lst", {"One", "Two", "Three"}, "t");
  Run({"@three.lst"}, "key Alt-P\nkey Up\n" + ShotLine("top.png") + "key End\nkey Down\n" + ShotLine("bottom.png") +
                          "key Del\n" + ShotLine("deleted.png") + "key Esc\n" + ShotLine("main.png") + "key Esc\n");
  Shot top = Load("top.png");
  EXPECT_TRUE(RowShows(top, 1, White, "One"));
  EXPECT_TRUE(TitleBarShows(top, "One"));
  Shot bottom = Load("bottom.png");
  EXPECT_TRUE(RowShows(bottom, 3, White, "Three"));
  EXPECT_TRUE(RowShows(bottom, 2, Yellow, "Two"));
  Shot deleted = Load("deleted.png");
  EXPECT_TRUE(RowShows(deleted, 2, White, "Two")) << "the highlight stays within the list";
  EXPECT_TRUE(RowEmpty(deleted, 3));
  EXPECT_TRUE(ShotShowsTrackIndex(Load("main.png"), "2/2"));

  WriteFileBytes(dir / "one.wav", Track(100));
  Run({"one.wav"}, "key Alt-P\nkey Del\n" + ShotLine("single.png") + "key Esc\nkey Esc\n");
  EXPECT_TRUE(RowTime(Load("single.png"), 1, White, "00:01.00")) << "the last track stays";

  MakeList("a.lst", {"Alone"}, "a");
  MakeList("a.sec", {"Reserve one", "Reserve two"}, "r");
  Run({"@a.lst"}, "key Alt-P\nkey F8\n" + ShotLine("moved.png") + "key F2\nkey Esc\nkey Esc\n");
  EXPECT_EQ(Read("a.lst"), "r1.wav  Reserve one\r\nr2.wav  Reserve two\r\na1.wav  Alone\r\n");
  EXPECT_EQ(Read("a.sec"), "");
  Shot moved = Load("moved.png");
  EXPECT_TRUE(RowShows(moved, 1, White, "Reserve one")) << "track 1 of the new first list is current";
  EXPECT_TRUE(RowShows(moved, 3, Yellow, "Alone"));

  std::vector<std::string> reserve(64, "Full");
  MakeList("b.lst", {"Stays"}, "b");
  MakeList("b.sec", reserve, "f");
  std::string before = Read("b.sec");
  Run({"@b.lst"}, "key Alt-P\nkey F8\n" + ShotLine("full.png") + "key F2\nkey Esc\nkey Esc\n");
  EXPECT_EQ(Read("b.lst"), "b1.wav  Stays\r\n");
  EXPECT_EQ(Read("b.sec"), before);
  EXPECT_TRUE(RowShows(Load("full.png"), 1, White, "Stays"));
}

// Space edits titles only while titles are shown; F9 switches, and the choice stays after
// the editor; long names show their end, long titles their start and ">".
TEST_F(ListEditorRun, TitlesNamesAndLongTexts) {
  std::string longName = "a_rather_long_directory/with_a_long_track_name.wav";
  fs::create_directories(dir / "a_rather_long_directory");
  WriteFileBytes(dir / longName, Track(100));
  WriteFileBytes(dir / "short.wav", Track(100));
  WriteText(dir / "long.lst", longName + "  A title that is much longer than the row\r\nshort.wav  Short\r\n");
  std::string script = "key Alt-P\n" + ShotLine("titles.png") + "key F9\n" + ShotLine("names.png") +
                       "key Space\n" + ShotLine("nospace.png") + "key F9\nkey Down\nkey Space\n" +
                       ShotLine("edit.png") + "key End\ntype er\nkey Enter\n" + ShotLine("edited.png") +
                       "key Space\ntype Gone\nkey Esc\n" + ShotLine("cancelled.png") +
                       "key F9\nkey Esc\n" + ShotLine("main.png") + "key Esc\n";
  Run({"@long.lst"}, script);
  Shot titles = Load("titles.png");
  EXPECT_TRUE(RowShows(titles, 1, White, "A title that is much long>"));
  EXPECT_TRUE(TitleBarShows(titles, "A title that is much longer than the row"));
  Shot names = Load("names.png");
  EXPECT_TRUE(RowShows(names, 1, White, longName.substr(longName.size() - 25)));
  EXPECT_TRUE(RowShows(names, 2, Yellow, "short.wav"));
  EXPECT_TRUE(TitleBarShows(names, "A title that is much longer than the row")) << "the bar always shows the title";
  EXPECT_EQ(Load("nospace.png").colour, names.colour) << "Space does nothing while names show";
  Shot edit = Load("edit.png");
  EXPECT_TRUE(FieldShows(edit, 76, 218, "Short"));
  Shot edited = Load("edited.png");
  EXPECT_TRUE(RowShows(edited, 2, White, "Shorter"));
  EXPECT_TRUE(RowShows(Load("cancelled.png"), 2, White, "Shorter")) << "Esc keeps the old title";
  // the main view shows file names now, as the editor left it
  EXPECT_TRUE(ShotShowsText(Load("main.png"), 6, 20, Yellow, true, "short.wav", Colour::DarkBlue));
}

// Clicks: the left button alone on a row plays that track (the editor stays), any other
// button leaves with it; a click at the very corner is Esc; other places do nothing.
// Enter plays the highlighted track through the card, and the editor comes back with it.
TEST_F(ListEditorRun, EnterPlaysTheTrack) {
  std::vector<uint8_t> data(3 * 44100 * 4);
  for (size_t i = 0; i < data.size(); i += 2) data[i + 1] = 0x20;  // 8192 in every sample
  WriteFileBytes(dir / "tone.wav", WavBytes(44100, 2, 16, data));
  WriteText(dir / "tone.lst", "tone.wav  Tone\r\n");
  WriteText(dir / "session.script", "key Alt-P\nkey Enter\nwait 3000\nkey Esc\nwait 1000\n" + ShotLine("back.png") +
                                         "key Esc\nkey Esc\n");
  ProgramRun run = RunAsIs({"--video=none", "--clock=virtual", "--audio=none", "--capture=cap.wav",
                            "--script=session.script", "@tone.lst"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<uint8_t> captured = ReadFileBytes(dir / "cap.wav");
  ASSERT_GT(captured.size(), 44u);
  EXPECT_TRUE(std::any_of(captured.begin() + 44, captured.end(), [](uint8_t b) { return b != 0; }))
      << "the card played the track";
  EXPECT_TRUE(TitleBarShows(Load("back.png"), "Tone"));
}

// What ends the control panel's playback that a left click or Enter started.
const std::string StopPlaying = "wait 1000\nkey Esc\nwait 1000\n";

TEST_F(ListEditorRun, MouseOnBothColumns) {
  std::vector<std::string> titles;
  for (int i = 1; i <= 40; ++i) titles.push_back("Track " + std::to_string(i));
  MakeList("forty.lst", titles, "m");
  auto click = [](int slot, const char* button) {
    RowPlace row = RowOf(slot);
    return "click " + std::to_string(row.x0 + 100) + " " + std::to_string(row.y + 6) + " " + button + "\n";
  };
  struct Case {
    std::string clicks;
    const char* highlighted;  // in the editor after the clicks, before leaving
    const char* main;         // the main view's index afterwards
  } cases[] = {
      // a left click plays the track with the control panel; Esc there returns to the editor
      {click(37, "left") + StopPlaying, "Track 37", "37/40"},
      {click(3, "left") + StopPlaying + click(45, "left") + "click 300 20 left\n", "Track 3", "3/40"},
  };
  for (const Case& c : cases) {
    Run({"@forty.lst"}, "key Alt-P\n" + c.clicks + ShotLine("editor.png") + "key Esc\n" + ShotLine("main.png") + "key Esc\n");
    Shot editor = Load("editor.png");
    EXPECT_TRUE(TitleBarShows(editor, c.highlighted)) << c.clicks;
    EXPECT_TRUE(RowShows(editor, std::stoi(std::string(c.highlighted).substr(6)), White, c.highlighted));
    EXPECT_TRUE(ShotShowsTrackIndex(Load("main.png"), c.main)) << c.clicks;
  }
  struct Leave {
    std::string click;
    const char* main;
  } leaves[] = {
      {click(37, "right"), "37/40"},
      {click(2, "middle"), "2/40"},
      {"click 0 0 left\n", "1/40"},
  };
  for (const Leave& l : leaves) {
    Run({"@forty.lst"}, "key Alt-P\n" + l.click + ShotLine("left.png") + "key Esc\n");
    EXPECT_TRUE(ShotShowsTrackIndex(Load("left.png"), l.main)) << l.click;
  }
  // the LIST button opens the editor too
  Run({"@forty.lst"}, "click 600 179 left\n" + ShotLine("list.png") + "key Esc\nkey Esc\n");
  EXPECT_TRUE(ShotShowsText(Load("list.png"), ListNameX, 6, Colour::Green, true, "forty.lst"));
}

// Help box, and F1 again leaves nothing of the key behind.
TEST_F(ListEditorRun, HelpBox) {
  WriteFileBytes(dir / "one.wav", Track(100));
  Run({"one.wav"}, "key Alt-P\nkey F1\n" + ShotLine("help.png") + "key Right\n" + ShotLine("after.png") + "key Esc\nkey Esc\n");
  Shot help = Load("help.png");
  EXPECT_EQ(help.At(116, 100), Colour::LightGrey);
  EXPECT_EQ(help.At(530, 295), Colour::DarkGrey);
  EXPECT_TRUE(ShotShowsText(help, 124, 120, White, true, "KORA List Editor ver. 1.0"));
  EXPECT_TRUE(ShotShowsText(help, 124, 140, White, true, "Keys :"));
  EXPECT_TRUE(ShotShowsText(help, 124, 150, White, true, "Up, Down         Next, Prev"));
  EXPECT_TRUE(ShotShowsText(help, 124, 190, White, true, "Shift - F2       Save Playlist As..."));
  EXPECT_TRUE(ShotShowsText(help, 124, 280, White, true, "Esc              Exit with current track"));
  EXPECT_TRUE(RowTime(Load("after.png"), 1, White, "00:01.00"));
}

// Titles and names in UTF-8 and in DOS code page show the font's own letters; typed Polish
// letters go into a title in the encoding its list uses.
TEST_F(ListEditorRun, PolishLettersInEitherEncoding) {
  WriteFileBytes(dir / "t1.wav", Track(100));
  WriteFileBytes(dir / "Żółw.wav", Track(200));
  WriteText(dir / "utf.lst", "t1.wav  Zażółć gęślą\r\n");
  WriteText(dir / "dos.lst", "t1.wav  Za\xA7\xA2\x92\x8D g\x91\x9El\x86\r\n");
  std::string script = "key Alt-P\n" + ShotLine("list.png") + "key Space\nkey End\ntype  jaźń\nkey Enter\n" +
                       ShotLine("typed.png") + "key F2\nkey Esc\n" + ShotLine("main.png") + "key Esc\n";
  Run({"@utf.lst"}, script);
  EXPECT_EQ(Read("utf.lst"), "t1.wav  Zażółć gęślą jaźń\r\n");
  Shot list = Load("list.png");
  EXPECT_TRUE(RowShows(list, 1, White, "Zażółć gęślą"));
  EXPECT_TRUE(TitleBarShows(list, "Zażółć gęślą"));
  EXPECT_TRUE(RowShows(Load("typed.png"), 1, White, "Zażółć gęślą jaźń"));
  EXPECT_TRUE(ShotShowsText(Load("main.png"), 6, 20, Yellow, true, ScreenText("Zażółć gęślą jaźń"), Colour::DarkBlue));

  Run({"@dos.lst"}, script);
  EXPECT_EQ(Read("dos.lst"), "t1.wav  Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4\r\n");
  EXPECT_TRUE(RowShows(Load("list.png"), 1, White, "Zażółć gęślą"));

  // a list holding both: each title keeps its own encoding, a plain one takes the list's
  WriteFileBytes(dir / "t2.wav", Track(100));
  WriteFileBytes(dir / "t3.wav", Track(100));
  WriteText(dir / "mixed.lst", "t1.wav  Zażółć\r\nt2.wav  Za\xA7\xA2\r\nt3.wav  plain\r\n");
  Run({"@mixed.lst"}, "key Alt-P\nkey Space\nkey End\ntype  ąę\nkey Enter\n" + ShotLine("mixed.png") +
                          "key Down\nkey Space\nkey End\ntype ó\nkey Enter\nkey Down\nkey Space\nkey End\n"
                          "type  ż\nkey Enter\nkey F2\nkey Esc\nkey Esc\n");
  EXPECT_EQ(Read("mixed.lst"), "t1.wav  Zażółć ąę\r\nt2.wav  Za\xA7\xA2\xA2\r\nt3.wav  plain \xA7\r\n");
  EXPECT_TRUE(RowShows(Load("mixed.png"), 1, White, "Zażółć ąę"));

  // a UTF-8 file name through the browser (.., t1..t3, then it): shown with the font's
  // letters, and it opens
  Run({"@utf.lst"}, "key Alt-P\nkey F9\nkey Ins\n" + ShotLine("browser.png") + "key End\nkey Enter\n" +
                        ShotLine("inserted.png") + "key F2\nkey Esc\nkey Esc\n");
  EXPECT_EQ(Read("utf.lst"), "t1.wav  Zażółć gęślą jaźń\r\n" + Home() + "/Żółw.wav  \r\n");
  EXPECT_TRUE(ShotShowsText(Load("browser.png"), 280, 242, Colour::LightGrey, true, ScreenText("Żółw.wav")));
  Shot inserted = Load("inserted.png");
  std::string shown = ScreenText(Home() + "/Żółw.wav");
  EXPECT_TRUE(RowShows(inserted, 2, White, shown.substr(shown.size() - 25)));
  EXPECT_TRUE(RowTime(inserted, 2, White, "00:02.00"));
}

// Names far longer than a title, from the command line and through a saved list, still
// open: they are never cut.
TEST_F(ListEditorRun, VeryLongNamesStillOpen) {
  std::string longDir = std::string(100, 'd');
  std::string name = longDir + "/" + std::string(100, 'n') + ".wav";
  fs::create_directory(dir / longDir);
  WriteFileBytes(dir / name, Track(100));
  Run({name}, ShotLine("single.png") + "key Alt-P\nkey Shift-F2\ntype long.lst\nkey Enter\nkey Esc\nkey Esc\n");
  EXPECT_EQ(Read("long.lst"), name + "  \r\n");
  Shot single = Load("single.png");
  EXPECT_TRUE(ShotShowsTrackIndex(single, "1/1"));
  EXPECT_TRUE(ShotShowsText(single, 560, 72, White, true, "00:01.00"));
  Run({"@long.lst"}, ShotLine("listed.png") + "key Esc\n");
  EXPECT_TRUE(ShotShowsTrackIndex(Load("listed.png"), "1/1"));
  EXPECT_TRUE(ShotShowsText(Load("listed.png"), 560, 72, White, true, "00:01.00"));
}
