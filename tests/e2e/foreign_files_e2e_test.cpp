// kora meeting files and conditions it did not make: names that are not regular files,
// kora.gf1 as a directory, a link, a read-only file or in a closed directory, names from
// DOS in the wrong case, too little memory, wild script numbers, a track that changed
// under the playlist. Each run as a user would start it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace fs = std::filesystem;

namespace {

// Quiet 16-bit stereo, half a second unless asked.
std::vector<uint8_t> SongWav(uint32_t rate = 44100, uint32_t halfSeconds = 1) {
  return WavBytes(rate, 2, 16, std::vector<uint8_t>(rate * 2 * halfSeconds, 0));
}

class ForeignFiles : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override { WriteFileBytes(dir / "song.wav", SongWav()); }

  // Runs the script as nobody when we are root (whom no permission binds), in the session
  // directory opened to that user.
  ProgramRun RunAsUser(const std::vector<std::string>& args, const std::string& script) {
    chmod(dir.Path().c_str(), 0755);
    RunOptions options;
    options.asNobody = true;
    return RunHeadless(args, script, options);
  }

  bool ShowsTrack(const std::string& shot, const std::string& index) {
    return ShotShowsTrackIndex(LoadShot(dir / shot), index);
  }

  void ExpectNoTemporaries(const std::string& where) {
    for (const auto& entry : fs::directory_iterator(where)) {
      std::string name = entry.path().filename().string();
      EXPECT_NE(name[0], '.') << "left-over temporary " << name;
    }
  }
};

}  // namespace

// A FIFO blocks an open until someone writes to it; as a WAV file, a list or an entry it
// is refused at once, as a file that cannot be opened.
TEST_F(ForeignFiles, FifosAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "pipe.lst").c_str(), 0644), 0);
  WriteText(dir / "list.lst", "pipe.wav  A pipe\r\nsong.wav  A song\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"pipe.wav"}, "Can't open file !!!\n", 1},
      {{"@pipe.lst"}, "Can't open list file !!!\n", 1},
      {{"@list.lst"}, "", 0},  // the entry is skipped: one track
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun run = RunHeadless(c.args, "shot list.png\nkey Esc\n");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status) << run.err;
  }
  EXPECT_TRUE(ShowsTrack("list.png", "1/1"));
}

// kora.gf1 that cannot be read stands for a missing one (the defaults), and F2 then cannot
// save it and says nothing; whatever stands there stays as it was.
TEST_F(ForeignFiles, AConfigurationThatIsNoFile) {
  fs::create_directory(dir / "kora.gf1");
  ProgramRun run = RunHeadless({"song.wav"}, "shot main.png\nkey F2\nshot saved.png\nkey Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::is_directory(dir / "kora.gf1"));
  EXPECT_TRUE(fs::is_empty(dir / "kora.gf1"));
  EXPECT_TRUE(ShowsTrack("main.png", "1/1"));
  EXPECT_EQ(ReadFileBytes(dir / "main.png"), ReadFileBytes(dir / "saved.png"));
  ExpectNoTemporaries(dir.Path());

  fs::remove(dir / "kora.gf1");
  ASSERT_EQ(mkfifo((dir / "kora.gf1").c_str(), 0644), 0);
  run = RunHeadless({"song.wav"}, "key F2\nkey Esc\n");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(dir / "kora.gf1").type(), fs::file_type::fifo);
  ExpectNoTemporaries(dir.Path());
}

// F2 through a link writes the file the link points at; the link stays a link.
TEST_F(ForeignFiles, ConfigurationBehindALink) {
  fs::create_directory(dir / "conf");
  WriteText(dir / "conf/real.gf1", "LV=5\r\n");
  fs::create_symlink("conf/real.gf1", dir / "kora.gf1");
  ProgramRun run = RunHeadless({"song.wav"}, "key F2\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir / "kora.gf1"));
  EXPECT_EQ(fs::read_symlink(dir / "kora.gf1"), "conf/real.gf1");
  std::string saved = ReadText(dir / "conf/real.gf1");
  EXPECT_NE(saved.find("\r\nLV=5     ; Left"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nVD=0,15,0\r\n"), std::string::npos) << "the whole file";
  ExpectNoTemporaries(dir.Path());
  ExpectNoTemporaries(dir / "conf");

  // A link to nowhere yet: the file comes into being where the link points.
  fs::remove(dir / "conf/real.gf1");
  run = RunHeadless({"song.wav"}, "key Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir / "kora.gf1"));
  EXPECT_NE(ReadText(dir / "conf/real.gf1").find("\r\nLV=400   ; Left"), std::string::npos);
}

// A read-only kora.gf1 is read but never replaced; a writable one in a directory closed to
// new files is rewritten in place.
TEST_F(ForeignFiles, ConfigurationPermissionsAsAUserMeetsThem) {
  const std::string old = "LV=5\r\n";
  WriteText(dir / "kora.gf1", old);
  chmod((dir / "kora.gf1").c_str(), 0444);
  ProgramRun run = RunAsUser({"song.wav"}, "key F2\nkey Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadText(dir / "kora.gf1"), old);
  ExpectNoTemporaries(dir.Path());

  chmod((dir / "kora.gf1").c_str(), 0666);
  struct stat before {};
  stat((dir / "kora.gf1").c_str(), &before);
  chmod(dir.Path().c_str(), 0555);
  run = RunAsUser({"song.wav"}, "key F2\nkey Esc\n");
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(run.status, 0) << run.err;
  std::string saved = ReadText(dir / "kora.gf1");
  EXPECT_EQ(saved.rfind(";If you changed", 0), 0u) << saved;
  EXPECT_NE(saved.find("\r\nLV=5     ; Left"), std::string::npos);
  EXPECT_NE(saved.find("\r\nVD=0,15,0\r\n"), std::string::npos);
  struct stat after {};
  stat((dir / "kora.gf1").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
}

// Lists and names made on DOS are upper case; the files here are not.
TEST_F(ForeignFiles, NamesThatDifferOnlyInCase) {
  fs::create_directory(dir / "sub");
  WriteFileBytes(dir / "sub/deep.wav", SongWav(22050));
  WriteText(dir / "p.lst", "SONG.WAV  One\r\nSUB\\DEEP.WAV  Two\r\n");
  WriteText(dir / "p.sec", "Song.Wav  Reserve\r\n");
  ProgramRun run = RunHeadless({"@P.LST"}, "shot first.png\nkey PgUp\nshot second.png\nkey F7\nshot swapped.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(ShowsTrack("first.png", "1/2"));
  EXPECT_TRUE(ShowsTrack("second.png", "2/2"));
  EXPECT_TRUE(ShowsTrack("swapped.png", "1/1")) << "P.sec found as p.sec";

  run = RunHeadless({"Sub/DEEP.wav"}, "key Esc\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The exact name wins over one that differs only in case.
  WriteFileBytes(dir / "SONG.WAV", {'R', 'I', 'F'});
  run = RunHeadless({"SONG.WAV"}, "key Space\n");
  EXPECT_EQ(run.status, 1);
  run = RunHeadless({"song.wav"}, "key Esc\n");
  EXPECT_EQ(run.status, 0);
}

// PgDn from a track whose previous entry changed since the list was read: the message,
// then the nearest earlier track that still plays; PgUp looks onwards. Track 2 is a WAV
// file named two.png, which the script's own screenshot then replaces.
TEST_F(ForeignFiles, AVanishedEntryGivesWayInTheDirectionOfTheMove) {
  WriteFileBytes(dir / "one.wav", SongWav());
  WriteFileBytes(dir / "two.png", SongWav());
  WriteFileBytes(dir / "three.wav", SongWav());
  WriteText(dir / "play.lst", "one.wav  One\r\ntwo.png  Two\r\nthree.wav  Three\r\n");
  ProgramRun run = RunHeadless({"@play.lst"},
                               "key PgUp\nkey PgUp\nshot two.png\nshot third.png\n"
                               "key PgDn\nwait 50\nshot box.png\nkey Space\nshot back.png\n"
                               "key PgUp\nkey Space\nshot on.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsTrack("third.png", "3/3"));
  EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "box.png"), "File not recognized !!!"));
  EXPECT_TRUE(ShowsTrack("back.png", "1/3")) << "a step back stays a step back";
  EXPECT_TRUE(ShowsTrack("on.png", "3/3"));

  // The same while playing: PgDn in the control panel from track 3.
  for (const char* name : {"one.wav", "two.png", "three.wav"}) WriteFileBytes(dir / name, SongWav(44100, 5));
  run = RunHeadless({"@play.lst"}, "key PgUp\nkey PgUp\nshot two.png\nkey Enter\nwait 500\nkey PgDn\nwait 200\n"
                                   "shot playbox.png\nkey Space\nwait 500\nkey Esc\nwait 500\nshot stopped.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "playbox.png"), "File not recognized !!!"));
  EXPECT_TRUE(ShowsTrack("stopped.png", "1/3")) << "the panel's step back stays a step back";
}

// Too little memory, wherever it runs out, ends with the program's own text, never with
// the C++ run time's abort, whether it runs out at start-up, in a search, a render or while
// playing; an F10 render that finds no memory for its second thread works on one. Below some limit the program cannot even be loaded.
TEST_F(ForeignFiles, LowMemoryAtAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
  const std::string script = "key F1\nkey Space\nkey F4\nkey Space\nkey F2\nkey F10\ntype r.wav\nkey Enter\n"
                             "key F3\nkey Esc\nshot x.png\nkey Enter\nwait 1000\nkey Esc\nwait 500\nkey PgUp\nkey Esc\n";
  int sorry = 0, fine = 0;
  for (rlim_t mb = 20; mb <= 44; ++mb) {
    SCOPED_TRACE(mb);
    RunOptions options;
    options.addressSpaceLimit = mb << 20;
    ProgramRun run = RunHeadless({"song.wav"}, script, options);
    EXPECT_EQ(run.signal, 0) << run.err;
    if (run.status == 127) {
      EXPECT_NE(run.err.find("error while loading shared libraries"), std::string::npos) << run.err;
    } else if (run.status == 1) {
      EXPECT_EQ(run.out, "Low DOS Memory - I'm Sorry\n");
      ++sorry;
    } else {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(ReadFileBytes(dir / "r.wav").size(), 44u + 2 * 4 * 32768) << "the render, with one thread or two";
      ++fine;
    }
    fs::remove(dir / "r.wav");
  }
  EXPECT_GT(sorry, 0) << "no limit gave the low-memory text";
  EXPECT_GT(fine, 0) << "no limit let the program run";

  // The render from the command line, whose workers are threads.
  for (rlim_t mb = 24; mb <= 48; mb += 3) {
    SCOPED_TRACE(mb);
    RunOptions options;
    options.addressSpaceLimit = mb << 20;
    ProgramRun run = RunAsIs({"--render=r.wav", "song.wav"}, options);
    EXPECT_EQ(run.signal, 0) << run.err;
    if (run.status == 1) {
      EXPECT_EQ(run.out, "Low DOS Memory - I'm Sorry\n");
    } else if (run.status != 127) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(ReadFileBytes(dir / "r.wav").size(), 44u + 2 * 4 * 32768);
    }
    fs::remove(dir / "r.wav");
  }
}

// Script numbers beyond what a screen or a time line holds are a script error at once;
// a screenshot's name is the whole rest of its line.
TEST_F(ForeignFiles, ScriptNumbersAndNames) {
  for (const char* script : {"wait 9223372036854775807\nkey Esc\n", "wait 18446744073709551616\nkey Esc\n",
                             "click 100000 5\nkey Esc\n", "wait 86400000\nwait 1000\nkey Esc\n"}) {
    SCOPED_TRACE(script);
    RunOptions options;
    options.timeoutSeconds = 20;
    ProgramRun run = RunHeadless({"song.wav"}, script, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("script line "), std::string::npos) << run.err;
  }
  ProgramRun run = RunHeadless({"song.wav"}, "shot a b.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(LoadShot(dir / "a b.png").loaded);
  EXPECT_FALSE(fs::exists(dir / "a"));
}
