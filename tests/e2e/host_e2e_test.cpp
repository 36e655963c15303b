// The host side of kora as a user meets it: options, headless scripted runs that repeat
// to the bit, a script that runs dry, no display at all, and a real window under Xvfb.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/window_pixels.h"
#include "support/kora_session.h"
#include "host/backend.h"
#include "host/png.h"
#include "support/wav_files.h"

namespace fs = std::filesystem;

namespace {

// One second of a 16-bit stereo 44100 Hz ramp.
std::vector<uint8_t> SongWav() {
  const uint32_t frames = 44100, data = frames * 4;
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
                              4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    wav[4 + i] = static_cast<uint8_t>((36 + data) >> (8 * i));
    wav[40 + i] = static_cast<uint8_t>(data >> (8 * i));
  }
  for (uint32_t f = 0; f < frames; ++f) {
    int16_t left = static_cast<int16_t>((f * 37) % 20000 - 10000), right = static_cast<int16_t>(-left / 2);
    for (int16_t s : {left, right}) {
      wav.push_back(static_cast<uint8_t>(s));
      wav.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return wav;
}

class KoraHost : public ::testing::Test, public KoraSession {
 protected:
  void SetUp() override { WriteFileBytes(dir / "song.wav", SongWav()); }
  // Runs kora with exactly these arguments, after writing the script when there is one.
  ProgramRun Run(const std::vector<std::string>& args, const std::string& script = "", RunOptions options = {}) {
    if (!script.empty()) WriteText(dir / "session.script", script);
    return RunAsIs(args, options);
  }
};

}  // namespace

TEST_F(KoraHost, HelpListsHostOptionsAndUsage) {
  ProgramRun run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"--video=window|none", "--clock=real|virtual", "--script=FILE", "--capture=FILE.wav",
                           "--gf1=BASE|none", "Usage: KORA.EXE filename.WAV | @filename.lst [/pg]"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST_F(KoraHost, BadHostOptionIsAUsageError) {
  for (const char* option : {"--video=vga", "--clock=fast", "--gf1=0xZZ", "--nonsense"}) {
    ProgramRun run = Run({option, "song.wav"});
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << option;
  }
}

TEST_F(KoraHost, HeadlessScriptedRunsRepeatToTheBit) {
  const std::string script = "wait 200\nshot one.png\nkey Right\nwait 300\nshot two.png\nkey Esc\n";
  std::vector<std::vector<uint8_t>> shots;
  for (int round = 0; round < 2; ++round) {
    ProgramRun run = Run({"--video=none", "--clock=virtual", "--audio=none", "--script=session.script", "song.wav"},
                         script);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"one.png", "two.png"}) {
      shots.push_back(ReadFileBytes(dir / name));
      ASSERT_FALSE(shots.back().empty()) << name;
      fs::remove(dir / name);
    }
  }
  EXPECT_EQ(shots[0], shots[2]);
  EXPECT_EQ(shots[1], shots[3]);
}

TEST_F(KoraHost, ScriptThatRunsDryEndsWithStatusThree) {
  ProgramRun run = Run({"--video=none", "--clock=virtual", "--script=session.script", "song.wav"}, "key Right\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("used up"), std::string::npos);
  run = Run({"--video=none", "song.wav"});
  EXPECT_EQ(run.status, 3) << "headless without a script can never get input";
}

TEST_F(KoraHost, NoDisplaySaysSoAndHowToRunHeadless) {
  RunOptions options;
  options.environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  ProgramRun run = Run({"song.wav"}, "", options);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Blad (nr: -2) przy otwarciu grafiki !!!"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("--video=none"), std::string::npos) << run.err;
}

// A virtual X display of its own, ended with the object; the options run kora on it.
class VirtualDisplay {
 public:
  VirtualDisplay() : number(90 + static_cast<int>(getpid() % 100)) {
    server = fork();
    if (server == 0) {
      execlp("Xvfb", "Xvfb", (":" + std::to_string(number)).c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~VirtualDisplay() { End(); }
  void End() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = 0;
  }
  std::string Name() const { return ":" + std::to_string(number); }
  RunOptions Options() const {
    RunOptions options;
    // The X and D-Bus client libraries keep a few allocations to the end of the process,
    // which a sanitizer build would count as our leaks; the headless runs check ours.
    options.environment = {"DISPLAY=:" + std::to_string(number), "SDL_AUDIODRIVER=dummy",
                           "ASAN_OPTIONS=detect_leaks=0"};
    return options;
  }

 private:
  int number;
  pid_t server = 0;
};

// A real window on a virtual X display shows the same framebuffer as a headless run.
TEST_F(KoraHost, WindowRunShowsTheSameScreen) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  const std::string script = "wait 100\nkey Right\nwait 100\nshot shot.png\nkey Esc\n";
  ProgramRun window =
      Run({"--clock=virtual", "--audio=none", "--script=session.script", "song.wav"}, script, display.Options());
  display.End();
  ASSERT_EQ(window.status, 0) << window.out << window.err;
  std::vector<uint8_t> windowShot = ReadFileBytes(dir / "shot.png");
  fs::remove(dir / "shot.png");
  ProgramRun headless = Run({"--video=none", "--clock=virtual", "--audio=none", "--script=session.script", "song.wav"},
                            script);
  ASSERT_EQ(headless.status, 0) << headless.err;
  EXPECT_FALSE(windowShot.empty());
  EXPECT_EQ(windowShot, ReadFileBytes(dir / "shot.png"));
}

// What reaches the window is what the program drew: after a change, the window on the X
// server shows the program's own screenshot of the moment, but for the mouse's arrow.
TEST_F(KoraHost, WindowOnTheServerShowsTheFrameDrawn) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  RunOptions options = display.Options();
  WriteText(dir / "session.script", "wait 500\nkey Right\nwait 500\nshot shot.png\nwait 4000\nkey Esc\n");
  StartedProgram started = StartAsIs({"--clock=real", "--script=session.script", "song.wav"}, options);
  for (int i = 0; i < 200 && !fs::exists(dir / "shot.png"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the frame after the shot is out
  int width = 0, height = 0;
  std::vector<uint32_t> window = WindowPixels(display.Name(), "KORA", width, height);
  ProgramRun run = FinishProgram(started);
  ASSERT_EQ(run.status, 0) << run.err;
  int shotWidth = 0, shotHeight = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(LoadPngRgb(dir / "shot.png", shotWidth, shotHeight, rgb));
  ASSERT_EQ(width, shotWidth);
  ASSERT_EQ(height, shotHeight);
  ASSERT_EQ(window.size(), static_cast<size_t>(width) * height);
  int differing = 0;
  for (size_t i = 0; i < window.size(); ++i) {
    uint32_t drawn = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    if (window[i] != drawn) ++differing;
  }
  EXPECT_LE(differing, ArrowWidth * ArrowHeight) << "of " << width * height << " pixels";
}

// The display going away under a running window (the X server ended, the session closed)
// ends kora, never leaves it waiting for a display that is gone.
TEST_F(KoraHost, ADisplayThatGoesAwayEndsTheProgram) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  RunOptions options = display.Options();
  options.timeoutSeconds = 30;
  std::thread ender([&display] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    display.End();
  });
  ProgramRun run = Run({"--audio=none", "--script=session.script", "song.wav"}, "wait 60000\nkey Esc\n", options);
  ender.join();
  EXPECT_FALSE(run.timedOut) << "kora went on after its display had gone";
  EXPECT_NE(run.status, 0) << run.err;
}
