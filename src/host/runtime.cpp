/*
 * Reads the host options at the front of the command line into hostOptions, loads an input script,
 * and owns the video backend and the showing of the screen. HostStartup runs first and returns the
 * program's own arguments. OpenGraphics replaces the headless backend with the chosen one, and
 * CloseGraphics puts a headless one back, so ActiveBackend always has an object to return.
 * PresentScreen, called repeatedly, compares the screen generation and the mouse arrow with what
 * it last showed. It hands the backend only the changed tiles and the arrow's old and new
 * rectangles, at most about 60 times a second.
 */
#include "host/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/backend.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/input.h"
#include "host/input_state.h"
#include "host/screen.h"
#include "host/script.h"
#include "host/user_paths.h"

// Filled by ApplyOption during HostStartup. A later option of the same name overwrites an earlier
// one.
HostOptions hostOptions;

namespace {

// Created lazily as headless by ActiveBackend, and replaced by a headless one after a failed open
// or a close.
std::unique_ptr<VideoBackend> backend;
// True only between a successful OpenGraphics and CloseGraphics.
bool graphicsOpen = false;

const char* HostOptionsText =
    "Host options (before the program's own arguments; -- ends them):\n"
    "  --video=window|none     a window (default) or no display at all\n"
    "  --clock=real|virtual    program time from the clock (default), or time that moves\n"
    "                          only while the program waits (repeatable test runs)\n"
    "  --script=FILE           take keys and mouse actions from an input script\n"
    "  --audio=device|none     play through the sound device (default) or discard the sound\n"
    "  --capture=FILE.wav      record everything the card plays to a WAV file\n"
    "  --gf1=BASE|none         the emulated card's port base (default 0x220), or no card\n"
    "  --render=OUT.WAV        render the WAV file given as the argument to OUT.WAV with the\n"
    "                          digital effects of the settings; no window, card or sound\n"
    "  --render=DIR            with @LIST.LST as the argument: render every track of the list\n"
    "                          into DIR (created if missing), each under its own file name\n"
    "  --config=FILE           read the settings from FILE instead of kora.gf1 (F2 then\n"
    "                          saves them there); kora.gf1 lies beside the program, or for\n"
    "                          an installed one in $XDG_CONFIG_HOME/kora/ (~/.config/kora/)\n"
    "  --help                  this text\n";

// Exits with ExitAfterUsage after printing the message and the hint to run --help.
[[noreturn]] void OptionError(const char* programName, const std::string& message) {
  PrintOptionError(programName, message);
  std::exit(ExitAfterUsage);
}

// Base 0 in strtol accepts 0x220, 544 or octal 01040 alike. Empty text, trailing characters and
// values outside 0..0xFFF0 are rejected, and base is left unchanged.
bool ParseCardBase(const std::string& text, int& base) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0' || value < 0 || value > 0xFFF0) return false;
  base = static_cast<int>(value);
  return true;
}

// Without '=', value is empty, so a bare "--video" matches no branch and ends in OptionError.
// "sdl" is accepted as another name for window.
void ApplyOption(const char* programName, const std::string& option) {
  size_t equals = option.find('=');
  std::string name = option.substr(0, equals);
  std::string value = equals == std::string::npos ? std::string() : option.substr(equals + 1);
  if (name == "--video" && (value == "window" || value == "sdl")) {
    hostOptions.video = VideoKind::Window;
  } else if (name == "--video" && value == "none") {
    hostOptions.video = VideoKind::None;
  } else if (name == "--clock" && value == "real") {
    SetClockKind(ClockKind::Real);
  } else if (name == "--clock" && value == "virtual") {
    SetClockKind(ClockKind::Virtual);
  } else if (name == "--script" && !value.empty()) {
    hostOptions.script = value;
  } else if (name == "--audio" && (value == "device" || value == "none")) {
    hostOptions.audio = value == "device" ? AudioKind::Device : AudioKind::None;
  } else if (name == "--capture" && !value.empty()) {
    hostOptions.capture = value;
  } else if (name == "--render" && !value.empty()) {
    hostOptions.render = value;
  } else if (name == "--config" && !value.empty()) {
    hostOptions.config = value;
  } else if (name == "--gf1" && value == "none") {
    hostOptions.cardPresent = false;
  } else if (name == "--gf1" && ParseCardBase(value, hostOptions.cardBase)) {
    hostOptions.cardPresent = true;
  } else {
    OptionError(programName, "unknown or malformed host option '" + option + "'");
  }
}

// Packs palette entry colour & 15 as 0xRRGGBB, each 6-bit DAC value scaled to 0..255 (63 becomes
// 255).
uint32_t PaletteRgb(int colour) {
  const DacColor& dac = screenPalette[colour & 15];
  return static_cast<uint32_t>(dac.red * 255 / 63) << 16 | static_cast<uint32_t>(dac.green * 255 / 63) << 8 |
         static_cast<uint32_t>(dac.blue * 255 / 63);
}

ScreenRect ArrowRect(int x, int y) {
  // Inclusive edges, clipped to the screen: an arrow near the right border gets a right edge of
  // ScreenWidth - 1.
  return {x, y, std::min(x + ArrowWidth, ScreenWidth) - 1, std::min(y + ArrowHeight, ScreenHeight) - 1};
}

}  // namespace

void PrintOptionError(const char* programName, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", programName, message.c_str(), programName);
}

VideoBackend& ActiveBackend() {
  if (!backend) backend = CreateHeadlessBackend();
  return *backend;
}

std::vector<std::string> HostStartup(int argc, char** argv, const char* programName,
                                     const char* programUsage) {
  StartDirectory();  // before anything can change directory: screenshots are taken against it
  std::vector<std::string> arguments;
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--") {
      ++i;
      break;
    }
    // The first argument not starting with "--" ends the host options. In "kora --clock=virtual
    // SONG.MOD", SONG.MOD is the first program argument.
    if (option.rfind("--", 0) != 0) break;
    if (option == "--help") {
      std::printf("Usage: %s [HOST OPTIONS] [--] ARGUMENTS\n\n%s\n%s", programName, HostOptionsText,
                  programUsage);
      std::exit(ExitNormal);
    }
    ApplyOption(programName, option);
  }
  // Everything from here on goes to the program unchanged, even arguments starting with "--".
  for (; i < argc; ++i) arguments.emplace_back(argv[i]);
  CatchStopSignals();  // checked at every look at the input
  if (!hostOptions.script.empty()) {
    std::string error;
    if (!LoadScript(hostOptions.script, error)) {
      // The status of a script that cannot drive the program, as for one that runs dry.
      std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
      std::exit(ExitScriptStuck);
    }
  }
  return arguments;
}

// Returns 0 if graphics are already open. On failure it returns the backend's nonzero result and
// restores a headless backend, leaving graphicsOpen false.
int OpenGraphics() {
  if (graphicsOpen) return 0;
  backend = hostOptions.video == VideoKind::Window ? CreateWindowBackend() : CreateHeadlessBackend();
  int result = backend->Open();
  if (result != 0) {
    backend = CreateHeadlessBackend();
    return result;
  }
  graphicsOpen = true;
  SetGraphicsCloser(CloseGraphics);
  ResetScreen();
  return 0;
}

void CloseGraphics() {
  if (!graphicsOpen) return;
  backend->Close();
  backend = CreateHeadlessBackend();
  graphicsOpen = false;
}

bool GraphicsOpen() { return graphicsOpen; }

const char* HeadlessHint() {
  return "No display could be opened. KORA runs without one from an input script:\n"
         "  kora --video=none --clock=virtual --script=FILE ARGS   (see README and kora --help)\n"
         "or on a virtual display: xvfb-run ./run.sh ARGS";
}

// Only what changed is handed on: the screen's changed tiles, and where the arrow was and is.
int ScreenFrameRateHz() {
  // Without shown frames the cap itself is returned. Otherwise the display's refresh is clamped to
  // 1..60: 144 Hz gives 60, a reported 0 gives 1.
  constexpr int MostFramesPerSecond = 60;
  if (!graphicsOpen || !backend->ShowsFrames()) return MostFramesPerSecond;
  return std::clamp(backend->RefreshHz(), 1, MostFramesPerSecond);
}

void PresentScreen(bool force) {
  constexpr int MostRects = 64;
  // What was last handed to the backend. Starting from ~0 makes the first generation compared
  // count as a change.
  static uint64_t shownGeneration = ~0ull;
  static bool shownCursor = false;
  static int shownX = -1, shownY = -1;
  static auto lastShown = std::chrono::steady_clock::time_point();
  if (!graphicsOpen || !backend->ShowsFrames()) return;
  int mx = 0, my = 0;
  MousePosition(mx, my);
  bool cursor = MouseCursorVisible();
  bool moved = mx != shownX || my != shownY;
  // A move counts only while the arrow is visible. Hiding or showing it counts either way.
  bool changed = screenGeneration != shownGeneration || cursor != shownCursor || (cursor && moved);
  if (!changed) return;
  auto now = std::chrono::steady_clock::now();
  // Limits showing to once per 16666 µs unless forced. A call skipped here records nothing, so the
  // next call still sees the change.
  if (!force && now - lastShown < std::chrono::microseconds(1000000 / 60)) return;
  // Two extra places for the arrow's old and new rectangles, added after TakeChangedRects fills at
  // most MostRects.
  ScreenRect rects[MostRects + 2];
  int count = TakeChangedRects(rects, MostRects);
  // The arrow's old place is repainted when it hides or moves away.
  if (shownCursor && (!cursor || moved)) rects[count++] = ArrowRect(shownX, shownY);
  // The window lays the arrow over every rectangle it shows: the arrow's own is needed only
  // where it is new.
  if (cursor && (!shownCursor || moved)) rects[count++] = ArrowRect(mx, my);
  Picture picture;
  picture.pixels = screenPixels;
  for (int c = 0; c < PaletteSize; ++c) picture.rgb[c] = PaletteRgb(c);
  picture.arrowShown = cursor;
  picture.arrowX = mx;
  picture.arrowY = my;
  // With nothing to redraw, no call is made, but the state below is still recorded as shown.
  if (count > 0) backend->Present(picture, rects, count);
  shownGeneration = screenGeneration;
  shownCursor = cursor;
  shownX = mx;
  shownY = my;
  lastShown = now;
}
