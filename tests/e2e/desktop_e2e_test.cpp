// kora as a desktop program: files dropped on its window, screenshots against the start
// directory, settings and demo of an installed copy, --config naming a directory.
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

// 16-bit stereo at 44100 Hz, a second long.
std::vector<uint8_t> Second() { return WavBytes(44100, 2, 16, std::vector<uint8_t>(176400)); }

// Finds where list-editor slot `slot` sits through RowOf, then checks that `text`, converted by
// ScreenText, is drawn in `colour` at that row's text offset.
bool RowShows(const Shot& s, int slot, int colour, const std::string& text) {
  RowPlace row = RowOf(slot);
  return ShotShowsText(s, row.x0 + RowTextDx, row.y + RowTextDy, colour, true, ScreenText(text));
}

// Fixture for runs against a scratch directory; `dir`, the file writers and RunHeadless come from
// KoraSession, since none is declared here.
class Desktop : public ::testing::Test, public KoraSession {
 protected:
  // A list of tracks t1.wav .. tN.wav titled "title 1" ...
  void MakeList(int count) {
    // MakeList(2) writes t1.wav and t2.wav and a p.lst of "t1.wav  title 1\r\nt2.wav  title
    // 2\r\n": each line is a name, two spaces and a title, with DOS line ends.
    std::string text;
    for (int i = 1; i <= count; ++i) {
      WriteFileBytes(dir / ("t" + std::to_string(i) + ".wav"), Second());
      text += "t" + std::to_string(i) + ".wav  title " + std::to_string(i) + "\r\n";
    }
    WriteText(dir / "p.lst", text);
  }
  void MakeTracks(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFileBytes(dir / name, Second());
  }
  // Every run starts on @p.lst, so p.lst must be written before Run is called; a bad status is
  // only an EXPECT, so the test still goes on to inspect its screenshots.
  ProgramRun Run(const std::string& script) {
    ProgramRun run = RunHeadless({"@p.lst"}, script);
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }
  Shot Load(const std::string& name) { return LoadShot(dir / name); }
};

// Two list entries plus a.wav and b.wav make four tracks; missing.wav is left out after its
// message box, and after Enter the view shows 3/4, the first dropped file.
TEST_F(Desktop, DroppedFilesJoinTheFirstPlaylistAndTheFirstIsShown) {
  MakeList(2);
  MakeTracks({"a.wav", "b.wav"});
  Run("drop a.wav\ndrop missing.wav\ndrop b.wav\nwait 100\nshot box.png\nkey Enter\nwait 100\nshot view.png\n"
      "key Alt-P\nwait 100\nshot list.png\nkey Esc\nkey Esc\n");
  EXPECT_TRUE(ShotShowsMessageBox(Load("box.png"), "Can't open file !!!")) << "as for a list's entry";
  EXPECT_TRUE(ShotShowsTrackIndex(Load("view.png"), "3/4"));
  Shot list = Load("list.png");
  EXPECT_TRUE(RowShows(list, 2, Yellow, "title 2"));
  EXPECT_TRUE(RowShows(list, 3, White, "a.wav")) << "the first dropped file is current";
  EXPECT_TRUE(RowShows(list, 4, Yellow, "b.wav"));
}

// 63 entries plus x.wav reach the 64-track limit, so "left out.wav" and z.wav are the names
// reported.
TEST_F(Desktop, FilesBeyondTheListsLimitAreNamed) {
  // 63 entries of one file, then three dropped: the first fills slot 64.
  MakeTracks({"t.wav", "x.wav", "left out.wav", "z.wav"});
  std::string text;
  for (int i = 0; i < 63; ++i) text += "t.wav  t\r\n";
  WriteText(dir / "p.lst", text);
  Run("drop x.wav\ndrop left out.wav\ndrop z.wav\nwait 100\nshot box.png\nkey Enter\nwait 100\nshot view.png\n"
      "key Esc\n");
  // The longest line is 29 characters of 8 pixels, so x0 = (640 - 232) / 2 - 10 = 194. The box is
  // 28 + 40 = 68 high, so y0 = 254 - 34 = 220, and the four lines sit at x 204 and y 230, 240, 250
  // and 260.
  Shot box = Load("box.png");
  const std::vector<std::string> lines = {"The playlist holds 64 tracks.", "Not added:", "  left out.wav", "  z.wav"};
  // The box is as wide as its longest line and centred on the screen's middle row.
  const int x0 = (640 - 8 * 29) / 2 - 10, height = 28 + 10 * 4, y0 = 254 - height / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(ShotShowsText(box, x0 + 10, y0 + 10 + 10 * static_cast<int>(i), White, true, lines[i], Colour::Red))
        << lines[i];
  }
  EXPECT_TRUE(ShotShowsTrackIndex(Load("view.png"), "64/64"));
}

// Home highlights row 1, so x.wav and y.wav go into rows 2 and 3, and "title 2" moves down to row
// 4 of five.
TEST_F(Desktop, ListEditorInsertsDroppedFilesAfterTheHighlightedRow) {
  MakeList(3);
  MakeTracks({"x.wav", "y.wav"});
  Run("key Alt-P\nkey Home\ndrop x.wav\ndrop y.wav\nwait 100\nshot list.png\nkey Esc\nwait 100\nshot view.png\n"
      "key Esc\n");
  Shot list = Load("list.png");
  EXPECT_TRUE(RowShows(list, 1, Yellow, "title 1"));
  EXPECT_TRUE(RowShows(list, 2, White, "x.wav"));
  EXPECT_TRUE(RowShows(list, 3, Yellow, "y.wav"));
  EXPECT_TRUE(RowShows(list, 4, Yellow, "title 2"));
  EXPECT_TRUE(ShotShowsTrackIndex(Load("view.png"), "2/5")) << "Esc leaves with the highlighted track";
}

TEST_F(Desktop, DropWhileATrackPlaysDoesNothing) {
  MakeList(2);
  MakeTracks({"a.wav"});
  // t1.wav is rewritten five seconds long, so it is still playing when the drop arrives one second
  // after Enter.
  WriteFileBytes(dir / "t1.wav", WavBytes(44100, 2, 16, std::vector<uint8_t>(176400 * 5)));
  Run("key Enter\nwait 1000\ndrop a.wav\nwait 1000\nkey Esc\nwait 1500\nshot view.png\nkey Esc\n");
  EXPECT_TRUE(ShotShowsTrackIndex(Load("view.png"), "1/2"));
}

TEST_F(Desktop, ShotsLandInTheStartDirectoryAfterTheBrowserMoved) {
  MakeList(1);
  // The process id keeps parallel runs from sharing one file name at the root.
  const std::string name = "kora-desktop-test-" + std::to_string(getpid()) + ".png";
  // Insert opens the browser, C goes to the root and Esc gives up there.
  Run("key Alt-P\nkey Ins\nwait 100\nkey C\nwait 100\nkey Esc\nwait 100\nshot " + name + "\nkey Esc\nkey Esc\n");
  // The root check is read before the file is removed, so a stray shot is both reported and
  // cleaned up.
  bool atRoot = fs::exists("/" + name);
  if (atRoot) fs::remove("/" + name);
  EXPECT_TRUE(fs::exists(dir / name));
  EXPECT_FALSE(atRoot);
}

TEST_F(Desktop, ConfigNamingADirectoryIsAMissingFile) {
  WriteFileBytes(dir / "song.wav", Second());
  fs::create_directory(dir / "conf.d");
  // The render must fail with status 1 and a message naming conf.d, and it must write no out.wav.
  ProgramRun run = RunAsIs({"--config=conf.d", "--render=out.wav", "song.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("can't open the settings file conf.d"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "out.wav"));

  // The interactive run with F2 must still exit 0, leaving conf.d an empty directory and writing
  // no kora.gf1 beside it.
  run = RunHeadless({"--config=conf.d", "song.wav"}, "key F2\nkey Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(dir / "conf.d"));
  EXPECT_TRUE(fs::is_empty(dir / "conf.d"));
  EXPECT_FALSE(fs::exists(dir / "kora.gf1")) << "the defaults, saved nowhere";
}

// kora laid out as an install puts it: PREFIX/bin/kora with PREFIX/share/kora/.
class Installed : public ::testing::Test {
 protected:
  // Builds PREFIX/bin/kora and PREFIX/share/kora with the demo list and its three WAV files,
  // copied from the build output.
  Installed() {
    fs::create_directories(dir / "usr/bin");
    fs::create_directories(dir / "usr/share/kora");
    fs::copy_file(BinDir() + "/kora", kora);
    for (const char* file : {"DEMO.LST", "ARPEGGIO.WAV", "BASSWALK.WAV", "BELLS.WAV"}) {
      fs::copy_file(BinDir() + "/../demo/" + file, dir / (std::string("usr/share/kora/") + file));
    }
  }
  // The headless options come first, then the test's arguments; the working directory is the
  // prefix root, so relative names and shots land there.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& script, std::vector<std::string> environment) {
    WriteText(dir / "session.script", script);
    std::vector<std::string> all = {"--video=none", "--clock=virtual", "--audio=none", "--script=session.script"};
    all.insert(all.end(), args.begin(), args.end());
    RunOptions options;
    options.workDir = dir.Path();
    options.environment = std::move(environment);
    return RunProgram(kora, all, capture.Path(), options);
  }
  TempDir dir, capture;
  // `dir` is declared before `kora`, so it already exists when this initializer joins it with the
  // binary's path.
  std::string kora = dir / "usr/bin/kora";
};

TEST_F(Installed, OpensTheDemoAndKeepsSettingsInTheUsersDirectory) {
  ProgramRun run = Run({}, "wait 100\nshot demo.png\nkey Esc\n", {"XDG_CONFIG_HOME=" + (dir / "config")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The demo list has three tracks, so the first view reads 1/3.
  EXPECT_TRUE(ShotShowsTrackIndex(LoadShot(dir / "demo.png"), "1/3")) << "the shot lands where kora started";
  EXPECT_TRUE(fs::exists(dir / "config/kora/kora.gf1"));
  EXPECT_FALSE(fs::exists(dir / "usr/bin/kora.gf1"));

  // Without XDG_CONFIG_HOME: ~/.config/kora/, made on the first save.
  WriteFileBytes(dir / "song.wav", Second());
  // HOME points into the prefix, so the test can check that ~/.config/kora is created under it on
  // the first save.
  run = Run({"song.wav"}, "key F2\nkey Esc\n", {"XDG_CONFIG_HOME", "HOME=" + (dir / "home")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "home/.config/kora/kora.gf1"));
  EXPECT_FALSE(fs::exists(dir / "usr/bin/kora.gf1"));
}

}  // namespace
