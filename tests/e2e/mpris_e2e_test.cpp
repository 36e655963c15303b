// KORA as the desktop's player controls meet it: kora runs headless on the real clock with
// a private session bus of the test's own, and a standard client (playerctl, busctl) calls
// org.mpris.MediaPlayer2.kora while it plays, stops, steps through its list and shows a
// dialog. Without a session bus it runs exactly as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/kora_session.h"
#include "support/wav_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int Rate = 44100;
constexpr const char* Player = "org.mpris.MediaPlayer2.Player";
constexpr const char* Root = "org.mpris.MediaPlayer2";

// A sine of the given pitch, 16-bit stereo at 44100 Hz: never still for two frames.
std::vector<uint8_t> Tone(double seconds, double hertz) {
  std::vector<uint8_t> data;
  const int frames = static_cast<int>(seconds * Rate);
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * hertz * i / Rate)));
    for (int channel = 0; channel < 2; ++channel) {
      data.push_back(static_cast<uint8_t>(v));
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  }
  return WavBytes(Rate, 2, 16, data);
}

// Standard output of a shell command.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Polls until the condition holds, for at most the time given (the machine may be busy).
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 8000ms) {
  auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// A session bus of the test's own: a dbus-daemon started for it and ended with it.
class PrivateBus {
 public:
  PrivateBus() {
    std::string printed = Output("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    size_t newline = printed.find('\n');
    if (newline == std::string::npos) return;
    address = printed.substr(0, newline);
    pid = std::stoi(printed.substr(newline + 1));
  }
  ~PrivateBus() {
    if (pid > 0) kill(pid, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  std::string Environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address; }
  // A client's command line run on this bus; its output.
  std::string Client(const std::string& command) const {
    return Output("DBUS_SESSION_BUS_ADDRESS='" + address + "' " + command + " 2>&1");
  }

  std::string address;
  int pid = -1;
};

// kora with a playlist of tones, started against the bus and kept alive by a script that
// only waits; whatever a test leaves running is killed at its end.
class MprisSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    WriteFileBytes(session.dir / "one.wav", Tone(4, 300));
    WriteFileBytes(session.dir / "two.wav", Tone(30, 450));
    WriteFileBytes(session.dir / "three.wav", Tone(4, 600));
    WriteText(session.dir / "p.lst", "one.wav  First tone\ntwo.wav  Second tone\nthree.wav\n");
    WriteText(session.dir / "keep.script", "wait 30000\nkey Esc\n");
  }
  void TearDown() override {
    if (started.pid > 0 && ProgramRunning(started)) kill(-started.pid, SIGKILL);
    if (started.pid > 0) FinishProgram(started);
  }

  // kora on the list, headless on the real clock with the sound discarded (and recorded
  // with capture), once it answers on the bus; extraScript lines come before the long wait.
  void Start(bool capture = false, const std::string& extraScript = "") {
    if (!extraScript.empty()) WriteText(session.dir / "keep.script", extraScript + "wait 30000\nkey Esc\n");
    started = StartAnother(capture);
    ASSERT_TRUE(Eventually([&] { return Get(Root, "Identity") == "s \"KORA\""; }))
        << "kora never appeared on the bus: " << Get(Root, "Identity");
  }

  StartedProgram StartAnother(bool capture = false) {
    std::vector<std::string> args = {"--video=none", "--audio=none", "--script=keep.script"};
    if (capture) args.push_back("--capture=" + (session.dir / "out.wav"));
    args.push_back("@p.lst");
    RunOptions options;
    options.environment = {bus.Environment()};
    options.timeoutSeconds = 60;
    options.ownProcessGroup = true;
    return session.StartAsIs(args, options);
  }

  // kora in a window on a virtual display of its own, with no script: only the bus
  // drives it.
  void StartInWindow() {
    RunOptions options;
    // The X client libraries keep a few allocations to the end of the process, which a
    // sanitizer build would count as leaks.
    options.environment = {bus.Environment(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    options.timeoutSeconds = 60;
    options.ownProcessGroup = true;  // kora and its display end with xvfb-run
    options.workDir = session.dir.Path();
    started = StartProgram("/usr/bin/xvfb-run", {"-a", session.kora, "--audio=none", "@p.lst"}, session.capture.Path(),
                           options);
    ASSERT_TRUE(Eventually([&] { return Get(Root, "Identity") == "s \"KORA\""; }, 20000ms))
        << "kora never appeared on the bus: " << Get(Root, "Identity");
  }

  std::string Get(const char* interface, const char* property) const {
    return bus.Client(std::string("busctl --user get-property org.mpris.MediaPlayer2.kora /org/mpris/MediaPlayer2 ") +
                      interface + " " + property);
  }
  std::string Call(const char* interface, const std::string& methodAndArguments) const {
    return bus.Client(std::string("busctl --user -- call org.mpris.MediaPlayer2.kora /org/mpris/MediaPlayer2 ") +
                      interface + " " + methodAndArguments);
  }
  std::string Status() const { return Get(Player, "PlaybackStatus"); }
  bool StatusBecomes(const char* status) const {
    return Eventually([&] { return Status() == std::string("s \"") + status + "\""; });
  }
  int64_t PositionUs() const {
    std::string answer = Get(Player, "Position");  // "x 1500000"
    return answer.size() > 2 && answer[0] == 'x' ? std::stoll(answer.substr(2)) : -1;
  }
  std::string TrackNumber() const {
    std::string metadata = Get(Player, "Metadata");
    size_t at = metadata.find("\"xesam:trackNumber\" i ");
    return at == std::string::npos ? metadata : metadata.substr(at + 22, metadata.find(' ', at + 22) - at - 22);
  }
  bool TrackBecomes(const std::string& number) const {
    return Eventually([&] { return TrackNumber() == number; });
  }

  // Quit ends kora with status 0.
  void QuitAndExpectNormalEnd() {
    Call(Root, "Quit");
    ProgramRun run = FinishProgram(started);
    started.pid = -1;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.err, "");
  }

  PrivateBus bus;
  KoraSession session;
  StartedProgram started;
};

TEST_F(MprisSession, StatusAndMetadataBeforeDuringAndAfterAPlay) {
  std::string monitorFile = session.dir / "signals.txt";
  Start();
  // The signals the desktop hears, from here on.
  std::string monitor = "DBUS_SESSION_BUS_ADDRESS='" + bus.address +
                        "' timeout 20 dbus-monitor --session \"type='signal',path='/org/mpris/MediaPlayer2'\" > '" +
                        monitorFile + "' 2>&1 &";
  ASSERT_EQ(std::system(monitor.c_str()), 0);
  std::this_thread::sleep_for(300ms);

  EXPECT_EQ(bus.Client("playerctl -l"), "kora");
  EXPECT_EQ(bus.Client("playerctl -p kora status"), "Stopped");
  const std::string format = "--format '{{mpris:trackid}}|{{mpris:length}}|{{xesam:title}}|{{xesam:url}}|"
                             "{{xesam:trackNumber}}'";
  const std::string firstTrack = "'/org/kora/track/1'|4000000|First tone|file://" + session.dir.Path() +
                                 "/one.wav|1";
  EXPECT_EQ(bus.Client("playerctl -p kora metadata " + format), firstTrack);
  for (const char* property : {"CanQuit", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"}) {
    EXPECT_EQ(Get(std::string(property) == "CanQuit" ? Root : Player, property), "b true") << property;
  }
  EXPECT_EQ(Get(Root, "DesktopEntry"), "s \"kora\"");
  EXPECT_EQ(Get(Root, "CanRaise"), "b false") << "no window to raise";
  EXPECT_EQ(Get(Player, "Rate"), "d 1");
  EXPECT_EQ(Get(Player, "MinimumRate"), "d 1");
  EXPECT_EQ(Get(Player, "MaximumRate"), "d 1");
  EXPECT_EQ(Get(Player, "Volume"), "d 0.782779") << "LVOL = RVOL = 400 of 511";

  bus.Client("playerctl -p kora play");
  EXPECT_TRUE(StatusBecomes("Playing"));
  EXPECT_EQ(bus.Client("playerctl -p kora metadata " + format), firstTrack);
  bus.Client("playerctl -p kora volume 0.5");
  EXPECT_TRUE(Eventually([&] { return Get(Player, "Volume") == "d 0.500978"; })) << "both 256 of 511";

  bus.Client("playerctl -p kora next");
  EXPECT_TRUE(TrackBecomes("2"));
  EXPECT_EQ(bus.Client("playerctl -p kora metadata xesam:title"), "Second tone");
  bus.Client("playerctl -p kora next");
  EXPECT_TRUE(TrackBecomes("3"));
  EXPECT_EQ(bus.Client("playerctl -p kora metadata xesam:title"), "three.wav") << "no title: the file name";

  bus.Client("playerctl -p kora stop");
  EXPECT_TRUE(StatusBecomes("Stopped"));
  EXPECT_EQ(TrackNumber(), "3") << "the main view shows the track that played";
  EXPECT_EQ(Get(Player, "Volume"), "d 0.500978") << "the volume stays set";
  QuitAndExpectNormalEnd();

  std::this_thread::sleep_for(200ms);
  std::string signals = ReadText(monitorFile);
  size_t playing = signals.find("string \"Playing\"");
  size_t stopped = signals.find("string \"Stopped\"", playing == std::string::npos ? 0 : playing);
  EXPECT_NE(playing, std::string::npos) << signals;
  EXPECT_NE(stopped, std::string::npos) << "PropertiesChanged for the stop after the play";
  EXPECT_NE(signals.find("string \"Metadata\""), std::string::npos) << "PropertiesChanged for the next track";
  EXPECT_NE(signals.find("\"Second tone\""), std::string::npos);
  EXPECT_NE(signals.find("string \"Volume\""), std::string::npos);
}

TEST_F(MprisSession, NextAndPreviousStopAtTheListsEnds) {
  Start();
  // The main view: PgDn on the first track and PgUp on the last stay where they are.
  Call(Player, "Previous");
  EXPECT_TRUE(TrackBecomes("1"));
  for (int i = 0; i < 3; ++i) Call(Player, "Next");
  EXPECT_TRUE(TrackBecomes("3"));
  // While playing, the panel keeps the track within the list the same way.
  Call(Player, "Play");
  ASSERT_TRUE(StatusBecomes("Playing"));
  Call(Player, "Next");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(TrackNumber(), "3");
  Call(Player, "Previous");
  EXPECT_TRUE(TrackBecomes("2"));
  Call(Player, "Previous");
  Call(Player, "Previous");
  EXPECT_TRUE(TrackBecomes("1"));
  EXPECT_EQ(Status(), "s \"Playing\"");
  QuitAndExpectNormalEnd();
}

TEST_F(MprisSession, PauseAndPlayAreAGapInTheSound) {
  Start(true);
  Call(Player, "Play");
  ASSERT_TRUE(StatusBecomes("Playing"));
  // The track sounds once the voices have been round their ring of silence, 1.5 s.
  std::this_thread::sleep_for(2300ms);
  auto pauseSent = Clock::now();
  Call(Player, "Pause");
  auto pauseAnswered = Clock::now();
  EXPECT_EQ(Status(), "s \"Paused\"");
  std::this_thread::sleep_for(500ms);
  auto playSent = Clock::now();
  Call(Player, "Play");
  auto playAnswered = Clock::now();
  EXPECT_EQ(Status(), "s \"Playing\"");
  std::this_thread::sleep_for(500ms);
  QuitAndExpectNormalEnd();

  // The recording: silence until the voices start, the tone, then the voices standing still
  // (each on one sample) for as long as the pause lasted, then the tone again.
  std::vector<uint8_t> bytes = ReadFileBytes(session.dir / "out.wav");
  ASSERT_GT(bytes.size(), 44u);
  std::vector<uint32_t> frames((bytes.size() - 44) / 4);
  for (size_t i = 0; i < frames.size(); ++i) {
    const uint8_t* f = &bytes[44 + 4 * i];
    frames[i] = static_cast<uint32_t>(f[0] | f[1] << 8 | f[2] << 16 | static_cast<uint32_t>(f[3]) << 24);
  }
  size_t first = 1, last = frames.size() - 1;
  while (first < frames.size() && frames[first] == frames[first - 1]) ++first;
  while (last > first && frames[last] == frames[last - 1]) --last;
  size_t gapStart = 0, gapLength = 0;
  for (size_t i = first; i <= last;) {
    size_t j = i;
    while (j + 1 <= last && frames[j + 1] == frames[i]) ++j;
    if (j - i + 1 > gapLength) {
      gapStart = i;
      gapLength = j - i + 1;
    }
    i = j + 1;
  }
  auto framesOf = [](Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(d).count()) * Rate / 1e6;
  };
  std::printf("sound from frame %zu to %zu; pause gap at frame %zu, %zu frames (%.3f s)\n", first, last, gapStart,
              gapLength, static_cast<double>(gapLength) / Rate);
  // The pause began by the time its call was answered and ended after the play call went
  // out; it began after the pause call went out and ended by the time play was answered.
  EXPECT_GE(static_cast<double>(gapLength), framesOf(playSent - pauseAnswered) - 0.02 * Rate);
  EXPECT_LE(static_cast<double>(gapLength), framesOf(playAnswered - pauseSent) + 0.05 * Rate);
  EXPECT_GT(gapStart, first + static_cast<size_t>(0.3 * Rate)) << "the gap lies in the tone";
  EXPECT_LT(gapStart + gapLength, last) << "the tone goes on after it";
}

TEST_F(MprisSession, SeekAndSetPositionMoveTheCursorAndThePlayPosition) {
  Start();
  // The main view: the cursor, in whole view blocks of 441 frames.
  Call(Player, "Next");
  ASSERT_TRUE(TrackBecomes("2"));
  Call(Player, "SetPosition ox /org/kora/track/2 2500000");
  EXPECT_EQ(PositionUs(), 2500000);
  Call(Player, "Seek x 1000000");
  EXPECT_EQ(PositionUs(), 3500000);
  Call(Player, "Seek x 100000000");
  EXPECT_EQ(PositionUs(), 3500000) << "a seek past the end is not performed";
  Call(Player, "SetPosition ox /org/kora/track/1 1000000");
  EXPECT_EQ(PositionUs(), 3500000) << "a position for another track is ignored";
  Call(Player, "Seek x -5000000");
  EXPECT_EQ(PositionUs(), 0) << "a seek before the start goes to the start";

  // While playing: the read position, in whole frames (the panel's position bar and time).
  Call(Player, "Play");
  ASSERT_TRUE(StatusBecomes("Playing"));
  // The panel takes calls once the voices run, as it takes keys. The position is where the
  // track is read: a ring half (0.74 s) at a time ahead of the voices.
  Call(Player, "SetPosition ox /org/kora/track/2 12000000");
  int64_t set = 0;
  EXPECT_TRUE(Eventually([&] { return (set = PositionUs()) >= 12000000; })) << set;
  EXPECT_LT(set, 13600000);
  Call(Player, "Seek x 3000000");
  int64_t sought = 0;
  EXPECT_TRUE(Eventually([&] { return (sought = PositionUs()) >= set + 3000000; })) << sought;
  EXPECT_LT(sought, set + 4600000);
  Call(Player, "Seek x 30000000");
  std::this_thread::sleep_for(200ms);
  int64_t after = PositionUs();
  EXPECT_GE(after, sought) << "past the end: not performed";
  EXPECT_LT(after, sought + 1600000);
  Call(Player, "Seek x -60000000");
  EXPECT_TRUE(Eventually([&] { return PositionUs() < 1600000; })) << "before the start: the start";
  EXPECT_EQ(TrackNumber(), "2");
  QuitAndExpectNormalEnd();
}

TEST_F(MprisSession, StopEndsThePlayAndQuitWhilePlayingEndsTheProgram) {
  Start();
  Call(Player, "Stop");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Status(), "s \"Stopped\"") << "nothing to stop in the main view";
  Call(Player, "PlayPause");
  ASSERT_TRUE(StatusBecomes("Playing"));
  Call(Player, "PlayPause");
  EXPECT_TRUE(StatusBecomes("Paused"));
  Call(Player, "Stop");
  EXPECT_TRUE(StatusBecomes("Stopped")) << "Stop works during a pause, as Esc does";
  EXPECT_TRUE(ProgramRunning(started));
  Call(Player, "Play");
  ASSERT_TRUE(StatusBecomes("Playing"));
  QuitAndExpectNormalEnd();
}

// MPRIS's name for a second player of the same kind.
TEST_F(MprisSession, ASecondKoraTakesAnInstanceName) {
  Start();
  StartedProgram second = StartAnother();
  const std::string instance = "kora.instance" + std::to_string(second.pid);
  EXPECT_TRUE(Eventually([&] {
    std::string players = "\n" + bus.Client("playerctl -l") + "\n";
    return players.find("\nkora\n") != std::string::npos && players.find("\n" + instance + "\n") != std::string::npos;
  })) << bus.Client("playerctl -l");
  bus.Client("busctl --user call org.mpris.MediaPlayer2." + instance + " /org/mpris/MediaPlayer2 " + Root + " Quit");
  ProgramRun run = FinishProgram(second);
  EXPECT_EQ(run.status, 0) << run.err;
  QuitAndExpectNormalEnd();
}

// In a window the calls are answered while the window waits for its events, and Raise has
// a window to raise.
TEST_F(MprisSession, AWindowIsDrivenFromTheBus) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  StartInWindow();
  EXPECT_EQ(Get(Root, "CanRaise"), "b true");
  EXPECT_EQ(Call(Root, "Raise"), "");
  Call(Player, "Next");
  EXPECT_TRUE(TrackBecomes("2"));
  Call(Player, "Play");
  EXPECT_TRUE(StatusBecomes("Playing"));
  Call(Player, "PlayPause");
  EXPECT_TRUE(StatusBecomes("Paused"));
  QuitAndExpectNormalEnd();
}

// A dialog or another screen over the main view takes no calls: nothing happens, not even
// later, and the program goes on.
class MprisScreens : public MprisSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(MprisScreens, CallsAreIgnored) {
  // The screen opens 0.3 s after the start and closes with Esc 2 s later; the calls come
  // in between.
  Start(false, std::string("wait 300\nkey ") + GetParam() + "\nwait 2000\nkey Esc\n");
  auto calls = std::chrono::milliseconds(started.startMs + 900) - Clock::now().time_since_epoch();
  std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(calls));
  {
    for (const char* method : {"Next", "Play", "PlayPause", "Seek x 1000000"}) Call(Player, method);
    Call(Root, "Quit");
    EXPECT_EQ(Status(), "s \"Stopped\"");
    // Once the screen is gone the main view is back as it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(started.startMs + 2600) - Clock::now().time_since_epoch());
    EXPECT_TRUE(ProgramRunning(started));
    EXPECT_EQ(Status(), "s \"Stopped\"");
    EXPECT_EQ(TrackNumber(), "1");
    EXPECT_EQ(PositionUs(), 0);
    QuitAndExpectNormalEnd();
  }
}

// Help (a dialog), the name asked for F10's render, the list editor.
INSTANTIATE_TEST_SUITE_P(Screens, MprisScreens, ::testing::Values("F1", "F10", "Alt-P"));

// Without a session bus kora says nothing about it and does what it always did: the same
// screens and the same sound, to the bit, as with no bus address at all, and as with a bus
// nobody calls.
TEST(MprisWithoutBus, RunsAsBefore) {
  KoraSession session;
  WriteFileBytes(session.dir / "one.wav", Tone(2, 300));
  // Esc stops once the voices have played the ring's half they are in.
  const std::string script = "wait 200\nkey Enter\nwait 700\nkey Right\nwait 300\nshot play.png\nkey Esc\n"
                             "wait 1500\nshot view.png\nkey Esc\n";
  PrivateBus live;
  struct Case {
    const char* name;
    std::vector<std::string> environment;
  } cases[] = {
      {"no address", {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}},
      {"an address that leads nowhere", {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"}},
      {"a bus nobody calls", {live.Environment()}},
  };
  std::vector<uint8_t> firstSound, firstPlay, firstView;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.environment = c.environment;
    ProgramRun run = session.RunHeadless({"--capture=" + (session.dir / "out.wav"), "one.wav"}, script, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    std::vector<uint8_t> sound = ReadFileBytes(session.dir / "out.wav");
    std::vector<uint8_t> play = ReadFileBytes(session.dir / "play.png");
    std::vector<uint8_t> view = ReadFileBytes(session.dir / "view.png");
    ASSERT_GT(sound.size(), 44u + 4 * Rate);
    if (firstSound.empty()) {
      firstSound = sound;
      firstPlay = play;
      firstView = view;
      continue;
    }
    EXPECT_TRUE(sound == firstSound);
    EXPECT_TRUE(play == firstPlay);
    EXPECT_TRUE(view == firstView);
  }
}

}  // namespace
