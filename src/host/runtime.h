// Start and end of the process: host options, graphics mode on and off, exit hooks.
#pragma once
#include <string>
#include <vector>

enum class VideoKind { Window, None };
enum class AudioKind { Device, None };

struct HostOptions {
  VideoKind video = VideoKind::Window;
  AudioKind audio = AudioKind::Device;
  std::string script;       // --script=FILE, empty without one
  std::string capture;      // --capture=FILE.wav, empty without one
  bool cardPresent = true;  // --gf1=none removes the card
  int cardBase = 0x220;     // --gf1=BASE
  std::string render;       // --render=OUT.WAV or DIR: render with the effects, no window
  std::string config;       // --config=FILE: the settings file instead of kora.gf1
};
extern HostOptions hostOptions;

// Reads the host options (those before the program's own arguments, up to "--"), handles
// --help and option errors, loads the script and sets the clock. Returns the program's
// own arguments. programUsage is printed after the host options by --help.
std::vector<std::string> HostStartup(int argc, char** argv, const char* programName,
                                     const char* programUsage);

// A wrong command line on stderr: the message, then where to find the usage text.
void PrintOptionError(const char* programName, const std::string& message);

// Graphics mode: opens the window (or the headless screen). Returns 0, or a negative
// error number when no display can be had.
int OpenGraphics();
void CloseGraphics();
bool GraphicsOpen();
// The line printed after a graphics failure, telling how to run without a display.
const char* HeadlessHint();

// Shows the framebuffer: throttled to 60 frames a second unless forced.
void PresentScreen(bool force);
// The rate at which the screen shows new pictures: the display's, 60 at most.
int ScreenFrameRateHz();

#include "host/exit.h"
