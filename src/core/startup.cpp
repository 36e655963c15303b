#include "core/startup.h"

#include <memory>
#include <utility>

#include "card/card.h"
#include "config/config_file.h"
#include "core/batch_render.h"
#include "core/command_line.h"
#include "core/desktop_player.h"
#include "core/main_loop.h"
#include "core/main_view.h"
#include "core/program_audio.h"
#include "gf1/gf1.h"
#include "host/console.h"
#include "host/files.h"
#include "host/runtime.h"
#include "host/user_paths.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "wav/track.h"
#include "wav/wav_capture.h"

const char* const KoraUsage =
    "KORA ver. 1.0\n"
    "Usage: KORA.EXE filename.WAV | @filename.lst [/pg]\n"
    "WAV file MUST be one-chunk !!!\n"
    "\n"
    "/pg - play GF1\n";

namespace {

// Values the main view starts the run with; the panel and the playback start from their
// own objects' values (the program's audio, core/program_audio.h).
void SetStartValues() { showTitles = 1; }

[[noreturn]] void EndKora(ProgramAudio& audio) {
  CurrentTrack.file.Close();
  CloseGraphicsMode();
  audio.Free();
  ExitProgram(ExitNormal);
}

}  // namespace

void ShowUsage() {
  CloseGraphicsMode();
  ConsoleClear();
  ConsoleWrite(KoraUsage);
  ExitProgram(ExitAfterUsage);
}


namespace {

// An installed kora started with nothing (from a menu) opens the demo playlist installed
// with it; run from its build directory it shows its usage.
std::vector<std::string> WithInstalledDemo(std::vector<std::string> args) {
  std::string data = InstalledDataDirectory();
  if (!args.empty() || data.empty() || !FileExists(data + "DEMO.LST") || !ChangeDirectory(data)) return args;
  return {"@DEMO.LST"};
}

}  // namespace

void RunKora(std::vector<std::string> args) {
  args = WithInstalledDemo(std::move(args));
  if (!hostOptions.config.empty()) UseConfigFile(hostOptions.config);
  // Rendering from the command line opens no window, card or sound device.
  if (!hostOptions.render.empty()) ExitProgram(RunBatchRender(hostOptions.render, args));
  InitGraphics();
  CardStartup(OpenCaptureOfHostOptions());
  Gf1Startup();  // a missing card is only recorded in gf1Status
  if (args.empty() || args.size() > 2) ShowUsage();
  SetStartValues();
  // The program's audio lives until the end; the program ends by ExitProgram, so EndKora
  // frees it.
  ProgramAudio audio;
  audio.AllocateFlangerTable();
  audio.AllocateRenderBuffer();
  LoadConfig(Settings);
  uint8_t firstKey = LoadCommandLine(args);
  audio.AllocateSampleRing();
  // The engine starts with nextBuffer 1, builds the flanger table from the settings just
  // read and designs the six bands; every track opened from here on is its source.
  audio.CreateEngine();
  CurrentTrack.index = 1;
  Zoom = 1;
  MainScreen();
  LoadTrackIntoView(audio);
  if (mousePresent) MouseShow();
  // The desktop's player controls, when there is a session bus.
  DesktopPlayer desktop(audio);
  std::unique_ptr<MprisBus> bus = MprisBus::Connect(desktop);
  MainLoop(audio, firstKey);
  EndKora(audio);
}
