// Rendering from the command line as a user does it: the same bytes as F10 with the same
// settings, a whole list on every core, failures named, usage errors, Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/text_lines.h"
#include "support/kora_session.h"
#include "support/wav_files.h"

namespace fs = std::filesystem;

namespace {

// Every digital effect on: volume, karaoke, phase, three bands a channel, flanger with mix
// and six echo taps.
const char* const AllEffectsConfig =
    "FR=44100\r\nLV=400\r\nRV=400\r\nLP=1\r\nRP=0\r\nKA=1\r\nEC=1\r\nDL=80\r\nDR=90\r\nVU=1\r\nVI=40\r\n"
    "EQ=1\r\nFC=1\r\nF1=100\r\nF2=10\r\nF3=10\r\nF4=1\r\n"
    "Q1=200,10,8,1\r\nQ2=1000,20,-6,1\r\nQ3=5000,15,4,1\r\n"
    "Q4=120,8,6,1\r\nQ5=2500,30,-10,1\r\nQ6=9000,12,5,1\r\n"
    "E1=60,120\r\nE2=40,300\r\nE3=20,700\r\nE4=50,90\r\nE5=30,450\r\nE6=10,1000\r\n";

// A few seconds of a chord with some noise, in the given format: every effect has
// something to work on, and odd sample values show rounding.
std::vector<uint8_t> TestTrack(uint32_t rate, uint16_t channels, uint16_t bits, double seconds) {
  size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<uint8_t> data;
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1103515245 + 12345;
      double t = static_cast<double>(i) / rate;
      double v = 0.4 * std::sin(2 * M_PI * 220 * (c + 1) * t) + 0.2 * std::sin(2 * M_PI * 3100 * t) +
                 0.05 * ((noise >> 16) % 2000 / 1000.0 - 1);
      int s = static_cast<int>(v * 32767);
      if (bits == 16) {
        data.push_back(static_cast<uint8_t>(s));
        data.push_back(static_cast<uint8_t>(s >> 8));
      } else {
        data.push_back(static_cast<uint8_t>((s >> 8) + 128));
      }
    }
  }
  return WavBytes(rate, channels, bits, data);
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines = SplitTextLines(text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class BatchRender : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override { WriteText(dir / "kora.gf1", AllEffectsConfig); }

  ProgramRun Render(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--audio=none"};
    all.insert(all.end(), args.begin(), args.end());
    return RunAsIs(all);
  }
};

struct FormatCase {
  const char* name;
  uint32_t rate;
  uint16_t channels, bits;
};

void PrintTo(const FormatCase& format, std::ostream* os) { *os << format.name; }

class BatchEqualsF10 : public BatchRender, public ::testing::WithParamInterface<FormatCase> {};

// F10 in the main view and --render give the same file, byte for byte.
TEST_P(BatchEqualsF10, SameBytes) {
  const FormatCase& format = GetParam();
  WriteFileBytes(dir / "track.wav", TestTrack(format.rate, format.channels, format.bits, 1.5));
  ProgramRun f10 = RunHeadless({"track.wav"}, "key F10\ntype f10.wav\nkey Enter\nwait 100\nkey Esc\n");
  ASSERT_EQ(f10.status, 0) << f10.err;
  ProgramRun batch = Render({"--render=batch.wav", "track.wav"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  std::vector<uint8_t> expected = ReadFileBytes(dir / "f10.wav");
  ASSERT_GT(expected.size(), 44u + 131072u);
  EXPECT_TRUE(ReadFileBytes(dir / "batch.wav") == expected);
  EXPECT_EQ(batch.out, "1/1 track.wav -> batch.wav\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, BatchEqualsF10,
                         ::testing::Values(FormatCase {"Stereo16", 44100, 2, 16}, FormatCase {"Mono16", 22050, 1, 16},
                                           FormatCase {"Stereo8", 22050, 2, 8}, FormatCase {"Mono8", 11025, 1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list renders every track it can into the directory, in parallel, each exactly as a
// render of that track alone; the entries that fail are named and the status says so.
TEST_F(BatchRender, ListRendersWhatItCanAndNamesTheRest) {
  WriteFileBytes(dir / "a.wav", TestTrack(44100, 2, 16, 1.0));
  WriteFileBytes(dir / "b.wav", TestTrack(22050, 1, 8, 2.0));
  WriteFileBytes(dir / "c.wav", TestTrack(32000, 2, 8, 0.5));
  WriteFileBytes(dir / "deep.wav", WithFormatTag(WavBytes(44100, 2, 24, std::vector<uint8_t>(600)), UnknownFormatTag));
  WriteText(dir / "album.lst", "a.wav  First\r\nmissing.wav  Gone\r\nb.wav\r\ndeep.wav  Too deep\r\nc.wav  Last\r\n");
  ProgramRun run = Render({"--render=out/new", "@album.lst"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("missing.wav: Can't open file !!!"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("deep.wav: File not recognized !!!"), std::string::npos) << run.err;
  // A line as each track finishes, in the order they finish.
  EXPECT_EQ(SortedLines(run.out),
            (std::vector<std::string> {"1/5 a.wav -> out/new/a.wav", "3/5 b.wav -> out/new/b.wav",
                                       "5/5 c.wav -> out/new/c.wav"}));
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    ProgramRun alone = Render({std::string("--render=") + name + ".alone", name});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_TRUE(ReadFileBytes(dir / ("out/new/" + std::string(name))) == ReadFileBytes(dir / (std::string(name) + ".alone")))
        << name;
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir / "out/new")) written.push_back(entry.path().filename());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string> {"a.wav", "b.wav", "c.wav"}));
}

// An existing output is replaced, as F10 does; a settings file named by --config is read.
TEST_F(BatchRender, ConfigFileAndOverwrite) {
  WriteFileBytes(dir / "a.wav", TestTrack(44100, 2, 16, 0.5));
  WriteText(dir / "out.wav", "old");
  WriteText(dir / "quiet.gf1", "DL=0\r\nDR=0\r\n");
  ProgramRun run = Render({"--config=quiet.gf1", "--render=out.wav", "a.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<uint8_t> out = ReadFileBytes(dir / "out.wav");
  ASSERT_EQ(out.size(), 44u + 2 * 131072u);
  EXPECT_TRUE(std::all_of(out.begin() + 44, out.end(), [](uint8_t b) { return b == 0; }))
      << "DL and DR at 0 from quiet.gf1 silence everything";
  ProgramRun missing = Render({"--config=nothere.gf1", "--render=x.wav", "a.wav"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nothere.gf1"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(dir / "x.wav"));
}

// --config serves the interactive program too: its settings are read, and F2 saves there.
TEST_F(BatchRender, ConfigFileInTheMainView) {
  WriteFileBytes(dir / "a.wav", TestTrack(44100, 2, 16, 0.2));
  WriteText(dir / "party.gf1", "LV=123\r\n");
  ProgramRun run = RunHeadless({"a.wav"}, "key F2\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string keptDefault = ReadText(dir / "kora.gf1");
  run = RunHeadless({"--config=party.gf1", "a.wav"}, "key F2\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string saved = ReadText(dir / "party.gf1");
  EXPECT_NE(saved.find("LV=123   ; Left channel volume"), std::string::npos) << saved;
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 67) << "the whole commented file";
  EXPECT_EQ(ReadText(dir / "kora.gf1"), keptDefault) << "kora.gf1 is left alone";
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

void PrintTo(const UsageCase& usage, std::ostream* os) { *os << usage.name; }

class BatchUsage : public BatchRender, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BatchUsage, ShowsWhatIsWrongAndTouchesNothing) {
  WriteFileBytes(dir / "a.wav", TestTrack(44100, 2, 16, 0.2));
  WriteText(dir / "a.lst", "a.wav\r\n");
  fs::create_directory(dir / "existing");
  std::vector<std::string> before = dir.Names();
  ProgramRun run = Render(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  EXPECT_EQ(dir.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchUsage,
    ::testing::Values(UsageCase {"NoValue", {"--render", "a.wav"}, "malformed host option '--render'"},
                      UsageCase {"EmptyValue", {"--render=", "a.wav"}, "malformed host option '--render='"},
                      UsageCase {"NoArgument", {"--render=out.wav"}, "one WAV file or one @LIST.LST"},
                      UsageCase {"TwoArguments", {"--render=out.wav", "a.wav", "/pg"}, "one WAV file"},
                      UsageCase {"DirectoryForOneFile", {"--render=existing", "a.wav"}, "is a directory"},
                      UsageCase {"FileForAList", {"--render=out.wav", "@a.lst"}, "names a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C part way through a list stops every worker; what was not finished leaves nothing.
TEST_F(BatchRender, InterruptLeavesNoPartialFile) {
  std::string list;
  for (int i = 0; i < 4; ++i) {
    std::string name = "long" + std::to_string(i) + ".wav";
    WriteFileBytes(dir / name, WavBytes(WavSpec {44100, 2, 16, 1u << 30}, {}));
    fs::resize_file(dir / name, (1ull << 30) + 44);  // sparse: fast to read, no disk space
    list += name + "\r\n";
  }
  WriteText(dir / "long.lst", list);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    execl(kora.c_str(), kora.c_str(), "--render=out", "@long.lst", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait until a render is under way: its temporary stands in the output directory.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir / "out", error)) started |= entry.is_regular_file();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(started);
  kill(child, SIGINT);
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGINT) << wstatus;
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
