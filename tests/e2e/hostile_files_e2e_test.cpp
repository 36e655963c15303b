// kora against hostile files, run as a user would run it (as nobody when we are root, so
// that permissions bind): WAV headers with every odd field, files too short, names that are
// directories, FIFOs or devices, garbage and endless lines as lists and as kora.gf1,
// unreadable files and a full disk. Each gets the message or fallback meant for it, the
// exit status a user can rely on, and no file that was there before is changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "ui/colours.h"

namespace fs = std::filesystem;

namespace {

// What a directory holds: each name with its kind and contents.
using DirState = std::map<std::string, std::string>;

// Links are looked at, never followed: a link to itself or to /dev/zero is just a link.
void AddStateOf(const std::string& prefix, const fs::path& dir, DirState& state) {
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = prefix + entry.path().filename().string();
    fs::file_status status = entry.symlink_status();
    std::string& what = state[name];
    if (fs::is_symlink(status)) {
      what = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      what = "directory";
      AddStateOf(name + "/", entry.path(), state);
    } else if (fs::is_regular_file(status)) {
      std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
      what = "file " + std::to_string(static_cast<int>(status.permissions())) + ": " +
             std::string(bytes.begin(), bytes.end());
    } else {
      what = "special " + std::to_string(static_cast<int>(status.type()));
    }
  }
}

DirState StateOf(const std::string& dir) {
  DirState state;
  AddStateOf("", dir, state);
  return state;
}

// Bytes that are no text and no WAV file, the same every run.
std::vector<uint8_t> Garbage(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

std::vector<uint8_t> Header(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataSize, size_t dataBytes = 1764) {
  return WavBytes(WavSpec {rate, channels, bits, dataSize}, std::vector<uint8_t>(dataBytes, 0x10));
}

enum class Outcome { Accepted, NotRecognized, ReadError, CannotOpen };

class HostileFiles : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override {
    chmod(dir.Path().c_str(), 0777);  // the user writes kora.gf1 and the screenshots
    WriteFileBytes(dir / "song.wav", Header(44100, 2, 16, 1764 * 3, 1764 * 3));
    ASSERT_EQ(Run({"song.wav"}, "key Esc\n").status, 0);  // kora.gf1, as the first start leaves it
  }

  // Runs kora as a user, headless, on the script.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& script, rlim_t fileSizeLimit = RLIM_INFINITY) {
    return RunHeadless(args, script, AsUser(fileSizeLimit));
  }

  // A user's run, with a guard against hangs.
  static RunOptions AsUser(rlim_t fileSizeLimit) {
    RunOptions options;
    options.asNobody = true;
    options.fileSizeLimit = fileSizeLimit;
    options.timeoutSeconds = 60;
    return options;
  }

  // The state of the directory apart from what a run writes on purpose.
  DirState Before(const std::vector<std::string>& mayChange = {}) {
    DirState state = StateOf(dir.Path());
    for (const std::string& name : mayChange) state.erase(name);
    for (auto it = state.begin(); it != state.end();) {
      bool ours = it->first == "session.script" || it->first == "kora" || it->first.ends_with(".png");
      it = ours ? state.erase(it) : std::next(it);
    }
    return state;
  }

  void ExpectUnchanged(const DirState& before, const std::vector<std::string>& mayChange = {}) {
    DirState after = Before(mayChange);
    for (const auto& [name, what] : before) {
      auto found = after.find(name);
      if (found == after.end()) {
        ADD_FAILURE() << name << " is gone";
      } else {
        EXPECT_TRUE(found->second == what) << name << " changed";
      }
    }
    for (const auto& [name, what] : after) {
      EXPECT_TRUE(before.count(name) || name == "kora.gf1") << "new file " << name;
      EXPECT_NE(fs::path(name).filename().string()[0], '.') << "left-over temporary " << name;
    }
  }

  bool ShowsMessage(const std::string& shot, const std::string& text) {
    return ShotShowsMessageText(LoadShot(dir / shot), text);
  }

  bool ShowsTrack(const std::string& shot, const std::string& index) {
    return ShotShowsTrackIndex(LoadShot(dir / shot), index);
  }
};

// One name of the table, made in the session directory.
struct HostileFile {
  const char* what;
  std::function<void(const std::string& path)> make;
  Outcome outcome;
};

std::vector<HostileFile> WavFiles() {
  auto bytes = [](std::vector<uint8_t> b) { return [b](const std::string& path) { WriteFileBytes(path, b); }; };
  std::vector<uint8_t> short43 = Header(44100, 2, 16, 0, 0);
  short43.pop_back();
  return {
      {"rate 0", bytes(Header(0, 2, 16, 1764)), Outcome::NotRecognized},
      {"rate 1", bytes(Header(1, 2, 16, 1764)), Outcome::NotRecognized},
      {"rate 7", bytes(Header(7, 1, 8, 1764)), Outcome::NotRecognized},
      {"rate 65536", bytes(Header(65536, 2, 16, 1764)), Outcome::Accepted},
      {"rate 96000", bytes(Header(96000, 1, 16, 1764)), Outcome::Accepted},
      {"rate 4294967295", bytes(Header(4294967295u, 2, 8, 1764)), Outcome::Accepted},
      {"bits 0", bytes(Header(44100, 2, 0, 1764)), Outcome::NotRecognized},
      {"bits 24", bytes(Header(44100, 2, 24, 1764)), Outcome::Accepted},
      {"channels 3", bytes(Header(44100, 3, 16, 1764)), Outcome::Accepted},
      {"bits 24, an unknown format tag", bytes(WithFormatTag(Header(44100, 2, 24, 1764), UnknownFormatTag)), Outcome::NotRecognized},
      {"channels 0", bytes(Header(44100, 0, 16, 1764)), Outcome::NotRecognized},
      {"channels 3, an unknown format tag", bytes(WithFormatTag(Header(44100, 3, 16, 1764), UnknownFormatTag)), Outcome::NotRecognized},
      {"data size 0", bytes(Header(44100, 2, 16, 0)), Outcome::Accepted},
      {"data size 0xFFFFFFFF", bytes(Header(44100, 2, 16, 0xFFFFFFFF)), Outcome::Accepted},
      {"0 bytes", bytes({}), Outcome::ReadError},
      {"43 bytes", bytes(short43), Outcome::ReadError},
      {"44 bytes", bytes(Header(44100, 2, 16, 0, 0)), Outcome::Accepted},
      {"binary garbage", bytes(Garbage(5000)), Outcome::NotRecognized},
      {"a directory", [](const std::string& path) { fs::create_directory(path); }, Outcome::CannotOpen},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0666); }, Outcome::CannotOpen},
      {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, Outcome::CannotOpen},
      {"a link to itself", [](const std::string& path) { fs::create_symlink(fs::path(path).filename(), path); },
       Outcome::CannotOpen},
      {"unreadable",
       [](const std::string& path) {
         WriteFileBytes(path, Header(44100, 2, 16, 1764));
         chmod(path.c_str(), 0);
       },
       Outcome::CannotOpen},
  };
}

}  // namespace

// Each hostile file as the one WAV file of the command line, and as an entry of a list
// beside a good one.
TEST_F(HostileFiles, AsTheWavFile) {
  const std::vector<HostileFile> files = WavFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    const HostileFile& file = files[i];
    SCOPED_TRACE(file.what);
    std::string name = "t" + std::to_string(i) + ".wav";
    file.make(dir / name);
    WriteText(dir / "two.lst", name + "  Hostile\r\nsong.wav  Good\r\n");
    DirState before = Before();

    // An accepted track is also rendered with F10 and played for a while.
    ProgramRun run = Run({name}, "wait 50\nshot box.png\nkey End\nkey Up\nkey Space\nkey F10\ntype r.wav\nkey Enter\n"
                                 "key Home\nkey Enter\nwait 1500\nkey PgUp\nwait 500\nkey Esc\nwait 500\nkey Esc\n");
    EXPECT_FALSE(run.timedOut);
    switch (file.outcome) {
      case Outcome::Accepted: {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ShowsTrack("box.png", "1/1"));
        std::vector<uint8_t> rendered = ReadFileBytes(dir / "r.wav"), source = ReadFileBytes(dir / name);
        ASSERT_GE(rendered.size(), 44u);
        EXPECT_TRUE(std::equal(source.begin() + 24, source.begin() + 28, rendered.begin() + 24)) << "the track's rate";
        EXPECT_EQ(rendered[22], 2) << "stereo";
        EXPECT_EQ(rendered[34], 16) << "16 bits";
        EXPECT_EQ(rendered.size() % 4, 0u);
        fs::remove(dir / "r.wav");
        break;
      }
      case Outcome::NotRecognized:
      case Outcome::ReadError:
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "\a");
        EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "box.png"), file.outcome == Outcome::ReadError
                                                                      ? "File read error !!!"
                                                                      : "File not recognized !!!"));
        break;
      case Outcome::CannotOpen:
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "Can't open file !!!\n");
        break;
    }
    run = Run({"@two.lst"}, "key End\nshot list.png\nkey PgUp\nkey End\nshot end.png\nkey Esc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    bool accepted = file.outcome == Outcome::Accepted;
    EXPECT_TRUE(ShowsTrack("list.png", accepted ? "1/2" : "1/1"));
    EXPECT_TRUE(ShowsTrack("end.png", accepted ? "2/2" : "1/1"));
    ExpectUnchanged(before);
  }
}

TEST_F(HostileFiles, DevZeroByItsOwnName) {
  ProgramRun run = Run({"/dev/zero"}, "key Esc\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Can't open file !!!\n");
}

// Lists that cannot be read end the start with their text; the companion list in the same
// state simply stays empty, and F7 then does nothing.
TEST_F(HostileFiles, AsTheLists) {
  std::string longLines = "song.wav  " + std::string(100000, 'x') + "\r\n" + std::string(100000, 'y') +
                          "\r\nsong.wav\r\n";
  struct ListCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::string out;  // starting with it as the first list
    int tracks;       // its tracks as a list that opens
  };
  const std::vector<ListCase> cases = {
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, "Can't open list file !!!\n", 0},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, "Can't open list file !!!\n", 0},
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "Can't open list file !!!\n", 0},
      {"unreadable",
       [](const std::string& p) {
         WriteText(p, "song.wav\r\n");
         chmod(p.c_str(), 0);
       },
       "Can't open list file !!!\n", 0},
      {"binary garbage", [](const std::string& p) { WriteFileBytes(p, Garbage(5000)); },
       "Can't recognize or open any file from playlist !!!\n", 0},
      {"lines of 100000 characters", [&](const std::string& p) { WriteText(p, longLines); }, "", 2},
  };
  WriteText(dir / "good.lst", "song.wav  First\r\n");
  WriteText(dir / "reserve.lst", "song.wav  Reserve one\r\nsong.wav  Reserve two\r\n");
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"bad.lst", "good.sec"}) c.make(dir / name);
    DirState before = Before();
    ProgramRun run = Run({"@bad.lst"}, "shot list.png\nkey End\nkey Esc\n");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.out.empty() ? 0 : 1) << run.err;
    if (c.tracks > 0) {
      EXPECT_TRUE(ShowsTrack("list.png", "1/2"));
    }

    run = Run({"@good.lst"}, "shot first.png\nkey F7\nshot second.png\nkey Esc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ShowsTrack("first.png", "1/1"));
    EXPECT_TRUE(ShowsTrack("second.png", c.tracks > 0 ? "1/2" : "1/1")) << "the second list after F7";
    ExpectUnchanged(before);
    for (const char* name : {"bad.lst", "good.sec"}) {
      chmod((dir / name).c_str(), 0644);
      fs::remove_all(dir / name);
    }
  }
}

// A list file of any size is read a block at a time: a quarter of a gigabyte (of zeros, stored
// sparse) before its one good line needs no more memory than a short list.
TEST_F(HostileFiles, AHugeListInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit here";
#endif
  {
    std::ofstream list(dir / "huge.lst", std::ios::binary);
    list.seekp(256ll << 20);
    list << "\r\nsong.wav  At the end\r\n";
  }
  RunOptions options;
  options.addressSpaceLimit = 96ull << 20;
  ProgramRun run = RunHeadless({"@huge.lst"}, "shot list.png\nkey Esc\n", options);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(ShowsTrack("list.png", "1/1"));
}

// kora.gf1 that cannot be read leaves the defaults and is never touched; one that reads as
// garbage or with endless lines gives what its lines hold, and F2 writes it anew.
TEST_F(HostileFiles, AsTheConfiguration) {
  struct ConfigCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::vector<std::string> holds;  // lines of the file F2 writes anew; none: F2 writes nothing
  };
  const std::vector<ConfigCase> cases = {
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, {}},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, {}},
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, {}},
      {"a link to itself", [](const std::string& p) { fs::create_symlink("kora.gf1", p); }, {}},
      {"unreadable",
       [](const std::string& p) {
         WriteText(p, "LV=5\r\n");
         chmod(p.c_str(), 0);
       },
       {}},
      {"binary garbage", [](const std::string& p) { WriteFileBytes(p, Garbage(5000)); },
       {"\r\nLV=400   ; Left", "\r\nRV=400   ; Right"}},
      {"lines of 100000 characters",
       [](const std::string& p) {
         WriteText(p, "LV=5 " + std::string(100000, '7') + "\r\n" + std::string(100000, 'R') + "\r\nRV=7\r\n");
       },
       {"\r\nLV=5     ; Left", "\r\nRV=7     ; Right"}},
  };
  fs::remove(dir / "kora.gf1");
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir / "kora.gf1");
    bool saved = !c.holds.empty();
    if (saved) chmod((dir / "kora.gf1").c_str(), 0666);  // the user's own to write
    std::vector<std::string> written = saved ? std::vector<std::string> {"kora.gf1"} : std::vector<std::string> {};
    DirState before = Before(written);
    ProgramRun run = Run({"song.wav"}, "shot main.png\nkey F2\nkey Esc\n");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ShowsTrack("main.png", "1/1"));
    std::string text = saved ? ReadText(dir / "kora.gf1") : std::string();
    if (saved) {
      EXPECT_EQ(text.rfind(";If you changed", 0), 0u);
    }
    for (const std::string& line : c.holds) EXPECT_NE(text.find(line), std::string::npos) << line;
    ExpectUnchanged(before, written);
    chmod((dir / "kora.gf1").c_str(), 0644);
    fs::remove_all(dir / "kora.gf1");
  }
}

// A full disk under kora.gf1, at start-up and with F2: the run time's write error, and the
// old file (or none) stays, with no temporary beside it.
TEST_F(HostileFiles, FullDiskUnderTheConfiguration) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "F2 over an old kora.gf1" : "a fresh kora.gf1 at start-up");
    fs::remove(dir / "kora.gf1");
    if (present) {
      WriteText(dir / "kora.gf1", "LV=5\r\n");
      chmod((dir / "kora.gf1").c_str(), 0666);
    }
    DirState before = Before();
    ProgramRun run = Run({"song.wav"}, "key F2\nkey Esc\n", 1000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Runtime error 027: File too large\n");
    EXPECT_EQ(fs::exists(dir / "kora.gf1"), present);
    ExpectUnchanged(before);
  }
}

// The list editor's files (Alt-P from the main view): a printout named like a directory, a
// FIFO, a device or a read-only file is refused with "Can't open file" and that thing stays
// as it was; one named by a link is written where the link points. Lists behind a link are
// saved the same way; a second list that is a FIFO is reported and left alone.
TEST_F(HostileFiles, ListEditorFiles) {
  WriteText(dir / "list.lst", "song.wav  One\r\nsong.wav  Two\r\n");
  WriteText(dir / "list.sec", "song.wav  Reserve\r\n");
  const std::string printed = "1. song.wav One 00:00.03 \r\n2. song.wav Two 00:00.03 \r\n";
  struct PrintCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool asked;         // the overwrite question comes first (a file that can be read)
    bool written;       // the printout is written (where a link points)
  };
  const std::vector<PrintCase> cases = {
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, false, false},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, false, false},
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, false, false},
      {"a read-only file",
       [](const std::string& p) {
         WriteText(p, "old\r\n");
         chmod(p.c_str(), 0444);
       },
       true, false},
      {"a link to a file",
       [this](const std::string& p) {
         WriteText(dir / "real.txt", "old\r\n");
         chmod((dir / "real.txt").c_str(), 0666);
         fs::create_symlink("real.txt", p);
       },
       true, true},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir / "out.txt");
    DirState before = Before(c.written ? std::vector<std::string> {"real.txt"} : std::vector<std::string> {});
    std::string script = "key Alt-P\nkey Alt-P\ntype out.txt\nkey Enter\nkey Enter\n" +
                         std::string(c.asked ? "key y\n" : "") + "wait 50\nshot box.png\n" +
                         std::string(c.written ? "" : "key Space\n") + "key Esc\nkey Esc\n";
    ProgramRun run = Run({"@list.lst"}, script);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.written) {
      EXPECT_EQ(ReadText(dir / "real.txt"), printed);
    } else {
      EXPECT_TRUE(ShowsMessage("box.png", "Can't open file"));
    }
    ExpectUnchanged(before, c.written ? std::vector<std::string> {"real.txt"} : std::vector<std::string> {});
    chmod((dir / "out.txt").c_str(), 0644);
    fs::remove_all(dir / "out.txt");
    fs::remove(dir / "real.txt");
  }

  // F2 in the editor: the first list through a link, the second a FIFO.
  fs::rename(dir / "list.lst", dir / "real.lst");
  chmod((dir / "real.lst").c_str(), 0666);
  fs::create_symlink("real.lst", dir / "list.lst");
  fs::remove(dir / "list.sec");
  mkfifo((dir / "list.sec").c_str(), 0666);
  DirState before = Before({"real.lst"});
  ProgramRun run = Run({"@list.lst"}, "key Alt-P\nkey Down\nkey Del\nkey F2\nwait 50\nshot box.png\nkey Space\n"
                                      "key Esc\nkey Esc\n");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(dir / "real.lst"), "song.wav  One\r\n");
  EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "box.png"), "Can't open file"));
  ExpectUnchanged(before, {"real.lst"});
}

// A full disk under the list editor's files: saving the lists (F2) and the printout end with
// the run time's write error; the old files stay as they were, with no temporary beside them.
TEST_F(HostileFiles, FullDiskUnderTheListEditor) {
  std::string list;
  for (int i = 1; i <= 40; ++i) list += "song.wav  A title long enough to fill the disk soon, number " + std::to_string(i) + "\r\n";
  WriteText(dir / "list.lst", list);
  WriteText(dir / "list.sec", "song.wav  Reserve\r\n");
  WriteText(dir / "out.txt", "old printout\r\n");
  for (const char* name : {"list.lst", "list.sec", "out.txt"}) chmod((dir / name).c_str(), 0666);
  struct Case {
    const char* what;
    std::string keys;
  } cases[] = {
      {"F2 saves the lists", "key Alt-P\nkey Del\nkey F2\n"},
      {"Alt-P prints the list", "key Alt-P\nkey Alt-P\ntype out.txt\nkey Enter\nkey Enter\nkey y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirState before = Before();
    ProgramRun run = Run({"@list.lst"}, c.keys + "key Esc\nkey Esc\n", 2048);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Runtime error 027: File too large\n");
    ExpectUnchanged(before);
  }
}

// F10's output named like a directory, a FIFO, a device or a read-only file: "File write
// error !!!" and that thing stays as it was; named by a link, the render goes where the link
// points. (A full disk under F10 is one of the render's own runs.)
TEST_F(HostileFiles, F10Outputs) {
  struct OutputCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool written;
  };
  const std::vector<OutputCase> cases = {
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, false},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, false},
      {"/dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"a read-only file",
       [](const std::string& p) {
         WriteText(p, "old");
         chmod(p.c_str(), 0444);
       },
       false},
      {"a link to a file",
       [this](const std::string& p) {
         WriteText(dir / "real.wav", "old");
         chmod((dir / "real.wav").c_str(), 0666);
         fs::create_symlink("real.wav", p);
       },
       true},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(dir / "out.wav");
    std::vector<std::string> written = c.written ? std::vector<std::string> {"real.wav"} : std::vector<std::string> {};
    DirState before = Before(written);
    ProgramRun run = Run({"song.wav"}, "key F10\ntype out.wav\nkey Enter\nwait 50\nshot box.png\n" +
                                           std::string(c.written ? "" : "key Space\n") + "key Esc\n");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.written) {
      std::vector<uint8_t> rendered = ReadFileBytes(dir / "real.wav");
      EXPECT_EQ(std::string(rendered.begin(), rendered.begin() + std::min<size_t>(4, rendered.size())), "RIFF");
      EXPECT_TRUE(fs::is_symlink(dir / "out.wav"));
    } else {
      EXPECT_TRUE(ShowsMessage("box.png", "File write error !!!"));
    }
    ExpectUnchanged(before, written);
    chmod((dir / "out.wav").c_str(), 0644);
    fs::remove_all(dir / "out.wav");
    fs::remove(dir / "real.wav");
  }
}

// The command-line render (--render) meets the same files: hostile tracks, alone or in a
// list, are named on stderr with their message and the rest is rendered; an output or a
// settings file that is no regular file stays as it was; a full disk leaves no partial file.
TEST_F(HostileFiles, CommandLineRender) {
  const std::vector<HostileFile> files = WavFiles();
  std::string list = "song.wav  First\r\n";
  for (size_t i = 0; i < files.size(); ++i) {
    std::string name = "t" + std::to_string(i) + ".wav";
    files[i].make(dir / name);
    list += name + "\r\n";
  }
  WriteText(dir / "all.lst", list);
  mkfifo((dir / "pipe.wav").c_str(), 0666);
  mkfifo((dir / "pipe.gf1").c_str(), 0666);
  fs::create_symlink("/dev/zero", dir / "zero.wav");
  fs::create_directory(dir / "out");
  chmod((dir / "out").c_str(), 0777);
  DirState before = Before();

  auto render = [this](const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    ProgramRun run = RunAsIs(args, AsUser(fileSizeLimit));
    EXPECT_FALSE(run.timedOut);
    return run;
  };
  ProgramRun run = render({"--render=out", "@all.lst"});
  EXPECT_EQ(run.status, 1);
  for (size_t i = 0; i < files.size(); ++i) {
    std::string name = "t" + std::to_string(i) + ".wav";
    bool accepted = files[i].outcome == Outcome::Accepted;
    EXPECT_EQ(fs::exists(dir / ("out/" + name)), accepted) << files[i].what;
    if (!accepted) {
      const char* message = files[i].outcome == Outcome::CannotOpen      ? "Can't open file !!!"
                            : files[i].outcome == Outcome::NotRecognized ? "File not recognized !!!"
                                                                          : "File read error !!!";
      EXPECT_NE(run.err.find(name + ": " + message), std::string::npos) << files[i].what << "\n" << run.err;
    }
  }
  EXPECT_TRUE(fs::exists(dir / "out/song.wav"));
  fs::remove_all(dir / "out");
  fs::create_directory(dir / "out");
  chmod((dir / "out").c_str(), 0777);

  run = render({"--render=out.wav", "pipe.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("pipe.wav: Can't open file !!!"), std::string::npos) << run.err;
  for (const char* output : {"pipe.wav", "zero.wav"}) {
    run = render({std::string("--render=") + output, "song.wav"});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_NE(run.err.find("File write error !!!"), std::string::npos) << output << run.err;
  }
  run = render({"--config=pipe.gf1", "--render=out/song.wav", "song.wav"});
  EXPECT_EQ(run.status, 0) << "the defaults, as for a settings file that cannot be read\n" << run.err;
  fs::remove(dir / "out/song.wav");
  // A full disk: the write error, and no partial file.
  run = render({"--render=out/song.wav", "song.wav"}, 4096);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("File write error !!!"), std::string::npos) << run.err;
  ExpectUnchanged(before);
}
