// Twine run as a user runs it: exact console texts, the joined file, exit status, and what
// stays on disk after every kind of failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "joiner/twine_runner.h"

namespace fs = std::filesystem;

namespace {

const std::string Usage =
    "TWINE ver.1.0\n"
    "Usage: Twine in_wav_file1 in_wav_file2 out_wav_file\n"
    "       in_wav_files *MUST* be the same type !\n";
const std::string Back(7, '\b');

std::string ErrorText(const std::string& message) { return "\n" + message + "\n"; }

// The console text of a run: the figures shown before each block, then "100.00%".
std::string JoinText(const std::string& a, const std::string& b, const std::string& out,
                     const std::vector<std::string>& percents) {
  std::string text = "\nTwine ver.1.0\nJoining : " + a + " + " + b + " -> " + out + " ... ";
  for (size_t i = 0; i < percents.size(); ++i) text += (i ? Back : "") + percents[i] + "%";
  return text + (percents.empty() ? "" : Back) + "100.00%";
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// What a correct join of these two files holds.
std::vector<uint8_t> Joined(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  std::vector<uint8_t> out(first);
  if (second.size() > 44) out.insert(out.end(), second.begin() + 44, second.end());
  uint32_t size = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) {
    out[4 + i] = static_cast<uint8_t>((size - 8) >> (8 * i));
    out[40 + i] = static_cast<uint8_t>((size - 44) >> (8 * i));
  }
  return out;
}

class TwineTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir capture;
  TwineRun Run(const std::vector<std::string>& args, rlim_t limit = RLIM_INFINITY) {
    return RunTwine(args, capture.Path(), limit);
  }
};

TEST_F(TwineTest, JoinsDataAndSetsSizesFromTheResult) {
  std::vector<uint8_t> first = MakeWav(1000, 44100, 2, 16, 1);
  first[4] = 0x55;  // wrong sizes in the input must not survive into the result
  first[40] = 0x66;
  // The second file's header differs everywhere and is skipped whatever it holds.
  std::vector<uint8_t> second = MakeWav(2000, 22050, 1, 8, 2);
  for (int i = 0; i < 44; ++i) second[i] ^= 0xA5;
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, first);
  WriteFileBytes(b, second);

  TwineRun run = Run({a, b, c});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, JoinText(a, b, c, {"  0.00", " 32.38"}));
  EXPECT_EQ(run.err, "");
  std::vector<uint8_t> out = ReadFileBytes(c);
  ASSERT_EQ(out.size(), 3044u);
  EXPECT_EQ(Get32(out, 4), 3036u);
  EXPECT_EQ(Get32(out, 40), 3000u);
  for (int i = 0; i < 44; ++i) {
    bool sizeField = (i >= 4 && i < 8) || i >= 40;
    if (!sizeField) {
      EXPECT_EQ(out[i], first[i]) << "header byte " << i;
    }
  }
  EXPECT_TRUE(std::equal(first.begin() + 44, first.end(), out.begin() + 44));
  EXPECT_TRUE(std::equal(second.begin() + 44, second.end(), out.begin() + 1044));
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "c.wav"}));
}

// The figure shown before each block reveals the block sizes: 16384 bytes, a short last one.
TEST_F(TwineTest, ShowsTheShareDoneBeforeEachBlock) {
  struct Case {
    uint32_t firstData, secondData;
    std::vector<std::string> percents;
  };
  const Case cases[] = {
      // Six full blocks and one of 1696; a second file of a bare header adds nothing.
      {100000, 0, {"  0.00", " 16.37", " 32.74", " 49.11", " 65.48", " 81.85", " 98.22"}},
      // Data of exactly two blocks, then one full block and one of a single byte.
      {32768, 16385, {"  0.00", " 33.27", " 66.55", " 99.82"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.firstData);
    std::vector<uint8_t> first = MakeWav(k.firstData, 44100, 2, 16, 3);
    std::vector<uint8_t> second = MakeWav(k.secondData, 44100, 2, 16, 4);
    std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
    WriteFileBytes(a, first);
    WriteFileBytes(b, second);
    TwineRun run = Run({a, b, c});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, JoinText(a, b, c, k.percents));
    EXPECT_EQ(ReadFileBytes(c), Joined(first, second));
  }
}

TEST_F(TwineTest, SecondInputShorterThanAHeaderAddsNothing) {
  std::vector<uint8_t> first = MakeWav(1000, 44100, 2, 16, 5);
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, first);
  WriteFileBytes(b, std::vector<uint8_t>(20, 0x33));
  TwineRun run = Run({a, b, c});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, JoinText(a, b, c, {"  0.00"}));
  EXPECT_EQ(ReadFileBytes(c), Joined(first, {}));
}

TEST_F(TwineTest, WrongArgumentCountShowsUsageAndTouchesNothing) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav", d = dir / "d.wav";
  std::vector<uint8_t> first = MakeWav(100, 44100, 2, 16, 6), old = {'o', 'l', 'd'};
  WriteFileBytes(a, first);
  WriteFileBytes(b, first);
  WriteFileBytes(c, old);
  const std::vector<std::vector<std::string>> argLists = {
      {}, {a}, {a, b}, {a, b, c, d}, {"--", a, b}, {"--", a, b, c, d},
  };
  for (const auto& args : argLists) {
    SCOPED_TRACE(args.size());
    TwineRun run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, Usage);
    EXPECT_EQ(ReadFileBytes(c), old);
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "c.wav"}));
  }
}

// Every failure before or while writing leaves no new file and the older output as it was.
TEST_F(TwineTest, ErrorsLeaveNoOutputAndTheOlderFileIntact) {
  std::string a = dir / "a.wav", b = dir / "b.wav", old = dir / "old.wav";
  std::vector<uint8_t> oldBytes = {'o', 'l', 'd'};
  WriteFileBytes(a, MakeWav(1000, 44100, 2, 16, 7));
  WriteFileBytes(b, MakeWav(1000, 44100, 2, 16, 8));
  WriteFileBytes(old, oldBytes);
  fs::create_directory(dir / "sub");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"missing first input", {dir / "none.wav", b, old}, "Open source file error !!!"},
      {"missing second input", {a, dir / "none.wav", old}, "Open source file error !!!"},
      {"first input is a directory", {dir / "sub", b, old}, "Open source file error !!!"},
      {"no such output directory", {a, b, dir / "nowhere/out.wav"}, "Create destination file error !!!"},
      {"output under a plain file", {a, b, a + "/out.wav"}, "Create destination file error !!!"},
      {"output is a directory", {a, b, dir / "sub"}, "Create destination file error !!!"},
      {"output on a drive that does not exist", {a, b, "D:\\out.wav"}, "Create destination file error !!!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TwineRun run = Run(k.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, ErrorText(k.message));
    EXPECT_EQ(ReadFileBytes(old), oldBytes);
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "old.wav", "sub"}));
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
  }
}

TEST_F(TwineTest, FirstInputWithoutAWholeHeaderStopsBeforeTheOutput) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, std::vector<uint8_t>(20, 0x11));
  WriteFileBytes(b, MakeWav(100, 44100, 2, 16, 9));
  TwineRun run = Run({a, b, c});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("Runtime error ", 0), 0u) << run.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav"}));
}

// A full disk: the file size limit makes a write fail with EFBIG part way through.
TEST_F(TwineTest, FullDiskLeavesNoHalfWrittenOutput) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  std::vector<uint8_t> first = MakeWav(100000, 44100, 2, 16, 10);
  WriteFileBytes(a, first);
  WriteFileBytes(b, first);
  for (bool olderOutput : {false, true}) {
    SCOPED_TRACE(olderOutput);
    std::vector<uint8_t> oldBytes = {'o', 'l', 'd'};
    if (olderOutput) WriteFileBytes(c, oldBytes);
    TwineRun run = Run({a, b, c}, 150000);
    EXPECT_EQ(run.status, 1);
    const std::string tail = ErrorText("Write destination file error !!!");
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(run.out.find("100.00%"), std::string::npos);
    if (olderOutput) {
      EXPECT_EQ(ReadFileBytes(c), oldBytes);
      EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "c.wav"}));
    } else {
      EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav"}));
    }
  }
}

// Sizes past 32 bits cannot stand in the header: refused before any data is copied.
TEST_F(TwineTest, ResultTooLargeForTheHeaderIsAWriteError) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, MakeWav(0, 44100, 2, 16, 11));
  WriteFileBytes(b, MakeWav(0, 44100, 2, 16, 12));
  fs::resize_file(a, 2500000000ull);  // sparse: no disk space is used
  fs::resize_file(b, 2500000000ull);
  TwineRun run = Run({a, b, c});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, ErrorText("Write destination file error !!!"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav"}));
}

// The inputs are read whole before the output takes their name.
TEST_F(TwineTest, OutputNamedLikeAnInputGetsTheJoin) {
  struct Case {
    const char* what;
    int outputIs;  // 0: the first input, 1: the second
    bool sameInputs;
  };
  const Case cases[] = {
      {"a b a", 0, false}, {"a b b", 1, false}, {"a a a", 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string a = dir / "a.wav", b = k.sameInputs ? a : dir / "b.wav";
    std::vector<uint8_t> first = MakeWav(40000, 44100, 2, 16, 13);
    std::vector<uint8_t> second = k.sameInputs ? first : MakeWav(30000, 44100, 2, 16, 14);
    WriteFileBytes(a, first);
    WriteFileBytes(b, second);
    std::string out = k.outputIs == 0 ? a : b;
    TwineRun run = Run({a, b, out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFileBytes(out), Joined(first, second));
    fs::remove(a);
    fs::remove(b);
    EXPECT_TRUE(dir.Names().empty());
  }
}

TEST_F(TwineTest, DosNamesWithDriveAndBackslashesWork) {
  std::vector<uint8_t> first = MakeWav(500, 44100, 2, 16, 15), second = MakeWav(700, 44100, 2, 16, 16);
  WriteFileBytes(dir / "a.wav", first);
  WriteFileBytes(dir / "b.wav", second);
  std::string dos = "C:" + dir.Path();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::string a = dos + "\\a.wav", b = dos + "\\b.wav", c = dos + "\\c.wav";
  TwineRun run = Run({"--", a, b, c});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find(" ... ") + 5),
            "\nTwine ver.1.0\nJoining : " + a + " + " + b + " -> " + c + " ... ");
  EXPECT_EQ(ReadFileBytes(dir / "c.wav"), Joined(first, second));
}

// Every stop signal part way through removes the partial output and ends as the signal
// would: Ctrl-C, Ctrl-\, a kill, a closed terminal.
TEST_F(TwineTest, StopSignalsRemoveThePartialOutput) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, MakeWav(0, 44100, 2, 16, 17));
  fs::resize_file(a, 1ull << 30);  // sparse, so reading it is fast and costs no disk space
  WriteFileBytes(b, MakeWav(100, 44100, 2, 16, 18));
  std::string exe = TwinePath();
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A one-page pipe that we stop reading holds twine in the copy until we drain it.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    pid_t child = fork();
    if (child == 0) {
      rlimit noCore {0, 0};  // Ctrl-\ would leave a core file
      setrlimit(RLIMIT_CORE, &noCore);
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      execl(exe.c_str(), exe.c_str(), a.c_str(), b.c_str(), c.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    std::string seen;
    char buffer[256];
    while (seen.find(" ... ") == std::string::npos) {
      ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      seen.append(buffer, static_cast<size_t>(got));
    }
    ASSERT_NE(seen.find(" ... "), std::string::npos) << seen;
    kill(child, signal);
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeFds[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == signal) << wstatus;
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav"}));
  }
}

// An output that exists but is no regular file is never renamed over nor written.
TEST_F(TwineTest, OutputThatIsNoFileIsRefused) {
  std::string a = dir / "a.wav", b = dir / "b.wav";
  WriteFileBytes(a, MakeWav(1000, 44100, 2, 16, 19));
  WriteFileBytes(b, MakeWav(1000, 44100, 2, 16, 20));
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0644), 0);
  std::vector<std::string> outputs = {dir / "fifo.wav"};
  // A device node like /dev/null, made here so that no test can harm the real one.
  if (mknod((dir / "null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) outputs.push_back(dir / "null.wav");
  for (const std::string& out : outputs) {
    SCOPED_TRACE(out);
    TwineRun run = Run({a, b, out});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, ErrorText("Create destination file error !!!"));
  }
  EXPECT_EQ(fs::status(dir / "fifo.wav").type(), fs::file_type::fifo);
  if (outputs.size() > 1) {
    EXPECT_EQ(fs::status(dir / "null.wav").type(), fs::file_type::character);
  }
  EXPECT_EQ(dir.Names().size(), outputs.size() + 2) << "no temporary left";
}

// A link as the output: the file it points at gets the join, the link stays.
TEST_F(TwineTest, OutputBehindALink) {
  std::vector<uint8_t> first = MakeWav(1000, 44100, 2, 16, 21), second = MakeWav(500, 44100, 2, 16, 22);
  std::string a = dir / "a.wav", b = dir / "b.wav";
  WriteFileBytes(a, first);
  WriteFileBytes(b, second);
  fs::create_directory(dir / "real");
  WriteFileBytes(dir / "real/old.wav", {'o', 'l', 'd'});
  fs::create_symlink("real/old.wav", dir / "link.wav");
  TwineRun run = Run({a, b, dir / "link.wav"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
  EXPECT_EQ(ReadFileBytes(dir / "real/old.wav"), Joined(first, second));
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "link.wav", "real"}));
  EXPECT_EQ(fs::directory_iterator(dir / "real")->path().filename(), "old.wav");
}

// As a user meets permissions (run as nobody when we are root): a read-only output is
// refused; a writable one in a closed directory is written in place, unless it is an input.
TEST_F(TwineTest, OutputPermissionsAsAUserMeetsThem) {
  std::vector<uint8_t> first = MakeWav(1000, 44100, 2, 16, 23), second = MakeWav(500, 44100, 2, 16, 24);
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, first);
  WriteFileBytes(b, second);
  std::vector<uint8_t> old(5000, 'o');
  WriteFileBytes(c, old);
  chmod(dir.Path().c_str(), 0755);
  ReachableProgram twine("twine");
  RunOptions options;
  options.asNobody = true;
  struct Case {
    const char* what;
    mode_t outputMode, dirMode;
    std::string output;
    std::string message;  // empty: the join is written
  } cases[] = {
      {"read-only output", 0444, 0777, c, "Create destination file error !!!"},
      {"read-only output, closed directory", 0444, 0555, c, "Create destination file error !!!"},
      {"writable output, closed directory", 0666, 0555, c, ""},
      {"the first input as output, closed directory", 0666, 0555, a, "Create destination file error !!!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WriteFileBytes(c, old);
    chmod(a.c_str(), 0666);
    chmod(c.c_str(), k.outputMode);
    chmod(dir.Path().c_str(), k.dirMode);
    TwineRun run = RunProgram(twine.Path(), {a, b, k.output}, capture.Path(), options);
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(run.status, k.message.empty() ? 0 : 1) << run.out << run.err;
    if (k.message.empty()) {
      EXPECT_EQ(ReadFileBytes(k.output), Joined(first, second)) << "shorter than the old file: cut to its size";
    } else {
      EXPECT_EQ(run.out, ErrorText(k.message));
      EXPECT_EQ(ReadFileBytes(c), old);
    }
    EXPECT_EQ(ReadFileBytes(a), first);
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "c.wav"}));
  }
}

// Inputs that are pipes are refused at once: the join needs their sizes before it reads.
TEST_F(TwineTest, PipesAsInputsAreRefused) {
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, MakeWav(1000, 44100, 2, 16, 25));
  WriteFileBytes(b, MakeWav(1000, 44100, 2, 16, 26));
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0644), 0);
  std::string piped = "cat '" + a + "' | '" + TwinePath() + "' /dev/stdin '" + b + "' '" + c + "'";
  TwineRun run = RunProgram("/bin/sh", {"-c", piped}, capture.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, ErrorText("Open source file error !!!"));
  run = Run({a, dir / "fifo.wav", c});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, ErrorText("Open source file error !!!"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string> {"a.wav", "b.wav", "fifo.wav"}));
}

// Hostile inputs, as a user meets them (as nobody when we are root): names that are no
// files or cannot be read are refused, a first input without a whole header is the run
// time's stop, anything else is joined byte for byte; no file that was there changes.
TEST_F(TwineTest, HostileInputs) {
  std::vector<uint8_t> good = MakeWav(3000, 44100, 2, 16, 29), garbage(5000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  std::vector<uint8_t> short43(good.begin(), good.begin() + 43);
  chmod(dir.Path().c_str(), 0777);
  WriteFileBytes(dir / "good.wav", good);
  WriteFileBytes(dir / "garbage.wav", garbage);
  WriteFileBytes(dir / "empty.wav", {});
  WriteFileBytes(dir / "short43.wav", short43);
  WriteFileBytes(dir / "locked.wav", good);
  chmod((dir / "locked.wav").c_str(), 0);
  fs::create_directory(dir / "dir.wav");
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0666), 0);
  fs::create_symlink("/dev/zero", dir / "zero.wav");
  const std::vector<std::string> before = dir.Names();
  enum Outcome { Join, OpenError, RuntimeStop };
  struct Case {
    const char* first;
    const char* second;
    Outcome outcome;
    std::vector<uint8_t> firstBytes, secondBytes;  // for a join
  };
  const Case cases[] = {
      {"dir.wav", "good.wav", OpenError, {}, {}},       {"fifo.wav", "good.wav", OpenError, {}, {}},
      {"zero.wav", "good.wav", OpenError, {}, {}},      {"locked.wav", "good.wav", OpenError, {}, {}},
      {"empty.wav", "good.wav", RuntimeStop, {}, {}},   {"short43.wav", "good.wav", RuntimeStop, {}, {}},
      {"good.wav", "dir.wav", OpenError, {}, {}},       {"good.wav", "fifo.wav", OpenError, {}, {}},
      {"good.wav", "zero.wav", OpenError, {}, {}},      {"good.wav", "locked.wav", OpenError, {}, {}},
      {"good.wav", "empty.wav", Join, good, {}},      {"good.wav", "short43.wav", Join, good, short43},
      {"garbage.wav", "garbage.wav", Join, garbage, garbage},
  };
  ReachableProgram twine("twine");
  RunOptions options;
  options.asNobody = true;
  options.timeoutSeconds = 30;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.first) + " + " + k.second);
    TwineRun run = RunProgram(twine.Path(), {dir / k.first, dir / k.second, dir / "out.wav"}, capture.Path(), options);
    EXPECT_FALSE(run.timedOut);
    if (k.outcome == Join) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_EQ(ReadFileBytes(dir / "out.wav"), Joined(k.firstBytes, k.secondBytes));
      fs::remove(dir / "out.wav");
    } else {
      EXPECT_EQ(run.status, 1);
      if (k.outcome == OpenError) {
        EXPECT_EQ(run.out, ErrorText("Open source file error !!!"));
      } else {
        EXPECT_EQ(run.err.rfind("Runtime error ", 0), 0u) << run.err;
      }
    }
    EXPECT_EQ(dir.Names(), before);
  }
  chmod((dir / "locked.wav").c_str(), 0644);
  EXPECT_EQ(ReadFileBytes(dir / "locked.wav"), good);
  EXPECT_EQ(ReadFileBytes(dir / "good.wav"), good);
  EXPECT_EQ(ReadFileBytes(dir / "garbage.wav"), garbage);
}

// Too little memory is the run time's stop, never an abort.
TEST_F(TwineTest, LowMemoryAtAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
  std::string a = dir / "a.wav", b = dir / "b.wav", c = dir / "c.wav";
  WriteFileBytes(a, MakeWav(100000, 44100, 2, 16, 27));
  WriteFileBytes(b, MakeWav(100000, 44100, 2, 16, 28));
  int fine = 0;
  for (rlim_t kb = 2048; kb <= 12288; kb += 256) {
    SCOPED_TRACE(kb);
    RunOptions options;
    options.addressSpaceLimit = kb << 10;
    TwineRun run = RunProgram(TwinePath(), {a, b, c}, capture.Path(), options);
    EXPECT_EQ(run.signal, 0) << run.err;
    if (run.status == 127) continue;  // too little to load the program at all
    if (run.status == 1) {
      EXPECT_EQ(run.err, "Runtime error 012: Cannot allocate memory\n");
    } else {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      ++fine;
    }
    EXPECT_EQ(run.status == 0 ? 3u : 2u, dir.Names().size()) << "no temporary left";
    fs::remove(c);
  }
  EXPECT_GT(fine, 0);
}

}  // namespace
