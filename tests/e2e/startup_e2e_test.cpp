// Starting kora as a user does: every way the command line can fail, with its text and
// exit status; the two playlists; kora.gf1 written, read and saved beside the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "config/text_lines.h"
#include "host/font.h"
#include "host/png.h"
#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace fs = std::filesystem;

namespace {

// The exact text printed on the text screen for every argument-count or switch failure; each such
// case also exits with status 2.
const std::string Usage =
    "KORA ver. 1.0\n"
    "Usage: KORA.EXE filename.WAV | @filename.lst [/pg]\n"
    "WAV file MUST be one-chunk !!!\n"
    "\n"
    "/pg - play GF1\n";

// Each test starts from the same set of tracks, written by SetUp into dir before the test body
// runs; tests add their own playlists and configuration files on top.
class KoraStartup : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override {
    // song.wav holds one second of 22050 Hz 16-bit stereo: 88200 bytes / 4 bytes a frame = 22050
    // frames.
    WriteFileBytes(dir / "song.wav", WavBytes(22050, 2, 16, std::vector<uint8_t>(88200, 0x40)));
    // mono.wav holds one second of 11025 Hz 8-bit mono: one byte a frame.
    WriteFileBytes(dir / "mono.wav", WavBytes(11025, 1, 8, std::vector<uint8_t>(11025, 0xC0)));
    // Only three bytes, too short for any header, so it is refused with "File read error" rather
    // than "File not recognized".
    WriteFileBytes(dir / "three.wav", {'R', 'I', 'F'});
    // 24 bits with an unknown format tag, and a sample rate of zero: both are expected to be
    // refused as unrecognised.
    WriteFileBytes(dir / "deep.wav", WithFormatTag(WavBytes(44100, 2, 24, {}), UnknownFormatTag));
    WriteFileBytes(dir / "rate0.wav", WavBytes(0, 2, 16, std::vector<uint8_t>(1764)));
    // Not a WAV at all, and usable as a playlist line that must be skipped.
    WriteText(dir / "notes.txt", std::string(100, 'x'));
  }

  // The script's last step is always Esc.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& script = "key Esc\n") {
    return RunHeadless(args, script);
  }
};

}  // namespace

// bad.lst names only files that cannot be used: a missing one, a text file, the 24-bit file, the
// zero-rate file and a blank line, so the whole list fails.
TEST_F(KoraStartup, CommandLineFailuresOnTheTextScreen) {
  WriteText(dir / "bad.lst", "missing.wav\r\nnotes.txt  text\r\ndeep.wav  24 bits\r\nrate0.wav\r\n\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{}, Usage, 2},
      {{"song.wav", "/pg", "extra"}, Usage, 2},
      {{"song.wav", "/x"}, Usage, 2},
      {{"missing.wav"}, "Can't open file !!!\n", 1},
      {{"missing.wav", "/x"}, "Can't open file !!!\n", 1},  // the file is looked at first
      {{"@music.txt"}, "Playlist file must have .lst extension !!!\n", 1},
      {{"@"}, "Playlist file must have .lst extension !!!\n", 1},
      {{"@LST"}, "Playlist file must have .lst extension !!!\n", 1},
      {{"@none.lst"}, "Can't open list file !!!\n", 1},
      {{"@bad.lst"}, "Can't recognize or open any file from playlist !!!\n", 1},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The arguments joined by spaces label each failure, since the loop has no other name for the
    // case.
    for (const std::string& a : c.args) shown += a + " ";
    ProgramRun run = Run(c.args);
    EXPECT_EQ(run.out, c.out) << shown;
    EXPECT_EQ(run.status, c.status) << shown << run.err;
  }
}

// A file that opens but is refused shows a graphical box: the script waits, saves a shot and
// dismisses it with Space; the only text output is the box's bell.
TEST_F(KoraStartup, RefusedWavFilesInAMessageBox) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"three.wav", "File read error !!!"},
      {"deep.wav", "File not recognized !!!"},
      {"rate0.wav", "File not recognized !!!"},
      {"notes.txt", "File not recognized !!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The previous case's shot is removed so a stale picture cannot pass for this one.
    fs::remove(dir / "box.png");
    ProgramRun run = Run({c.file}, "wait 50\nshot box.png\nkey Space\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "\a") << "the box's bell, and nothing after it";
    EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "box.png"), c.text)) << c.text;
  }
}

// The /pg switch is matched in any letter case, and a playlist extension of ".Lst" is accepted;
// each start must exit 0 with nothing printed.
TEST_F(KoraStartup, GoodStartsEndWithEsc) {
  WriteText(dir / "music.Lst", "song.wav  Song\r\n");
  for (std::vector<std::string> args : {std::vector<std::string> {"song.wav"}, {"song.wav", "/PG"}, {"song.wav", "/pg"},
                                        {"mono.wav", "/Pg"}, {"@music.Lst"}}) {
    ProgramRun run = Run(args, "wait 100\nkey Esc\nwait 5000\nkey Esc\nwait 5000\nkey Esc\n");
    EXPECT_EQ(run.status, 0) << args[0] << " " << run.err;
    EXPECT_EQ(run.out, "") << args[0];
  }
}

// music.sec shares music.lst's stem and is brought in with F7; second.lst holds the same entries
// minus the missing file, so the screen after F7 must equal second.lst's own starting screen.
TEST_F(KoraStartup, TheCompanionListComesInWithF7) {
  WriteText(dir / "music.lst", "song.wav  First list\r\n");
  WriteText(dir / "music.sec", "missing.wav\r\nmono.wav  Second list\r\nsong.wav  Second list too\r\n");
  WriteText(dir / "second.lst", "mono.wav  Second list\r\nsong.wav  Second list too\r\n");
  const std::string script = "wait 100\nshot before.png\nkey F7\nwait 100\nshot after.png\nkey Esc\n";
  ASSERT_EQ(Run({"@music.lst"}, script).status, 0);
  // Renamed so the next run, which writes the same names, does not overwrite the first run's
  // shots.
  fs::rename(dir / "after.png", dir / "exchanged.png");
  fs::rename(dir / "before.png", dir / "first.png");
  ASSERT_EQ(Run({"@second.lst"}, script).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "exchanged.png"), ReadFileBytes(dir / "before.png"));
  // The two lists must look different, or the comparison above would prove nothing.
  EXPECT_NE(ReadFileBytes(dir / "first.png"), ReadFileBytes(dir / "before.png"));

  // With the companion file gone, the screen before and after F7 must be identical.
  fs::remove(dir / "music.sec");
  ASSERT_EQ(Run({"@music.lst"}, script).status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "after.png"), ReadFileBytes(dir / "before.png")) << "no second list: F7 does nothing";
}

// The kora.gf1 in the subdirectory is not read: the file written beside the program holds the
// default configuration, not LV=1.
TEST_F(KoraStartup, AFreshConfigurationFileBesideTheProgram) {
  fs::create_directory(dir / "elsewhere");
  WriteText(dir / "elsewhere/kora.gf1", "LV=1\r\n");
  ProgramRun run = Run({"song.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  // The default text is rebuilt line by line with CRLF endings, whatever line endings the default
  // file itself uses.
  for (const std::string& line : SplitTextLines(ReadText(DEFAULT_CONFIG_FILE))) expected += line + "\r\n";
  EXPECT_EQ(ReadText(dir / "kora.gf1"), expected);
}

// After F2 the saved file keeps the read values, except FR, which becomes song.wav's 22050; RV,
// absent from the file read, is still written.
TEST_F(KoraStartup, F2SavesWhatWasReadWithTheTracksRate) {
  WriteText(dir / "kora.gf1",
            "LV=5\r\nFR=8000\r\nQ1=300,10,-40,2\r\nQ2=1000,10,-3,1\r\nQ3=1000,10,6,1\r\nVB=1,2,3\r\n");
  ProgramRun run = Run({"song.wav"}, "key F2\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string saved = ReadText(dir / "kora.gf1");
  // Each expected line is searched with a CRLF before it, so it must start a line, not just appear
  // inside one.
  for (const char* line : {"\r\nLV=5     ; Left", "\r\nFR=22050 ; Frequency", "\r\nQ2=1000,10,-40,1\r\n",
                           "\r\nQ3=1000,10,6,1\r\n", "\r\nVB=1,2,3\r\n", "\r\nRV=400   ; Right"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  }
}

// The program directory is made read-only, so saving with F2 cannot succeed; the run must still
// exit 0, print nothing and leave neither kora.gf1 nor a dot-named temporary file.
TEST_F(KoraStartup, AReadOnlyProgramDirectoryIsSilent) {
  chmod(dir.Path().c_str(), 0555);
  std::string script = "key F2\nkey Esc\n";
  WriteText(capture / "session.script", script);
  std::vector<std::string> args = {"--video=none", "--clock=virtual", "--audio=none",
                                   "--script=" + capture / "session.script", dir / "song.wav"};
  ProgramRun run;
  // The script and outputs live in capture, which must stay writable for the unprivileged user
  // below.
  chmod(capture.Path().c_str(), 0777);
  // setpriv drops to user and group 65534 with no supplementary groups, so the directory
  // permissions apply.
  if (geteuid() == 0) {  // root writes anywhere: run as nobody, as a user would
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", kora});
    run = RunProgram("/usr/bin/setpriv", args, capture.Path());
  } else {
    run = RunProgram(kora, args, capture.Path());
  }
  // Restored before the checks so the directory can be cleaned up whatever they find.
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(fs::exists(dir / "kora.gf1"));
  for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << "left-over temporary " << name;
}
