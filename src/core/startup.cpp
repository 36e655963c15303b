#include "core/startup.h"

#include "card/card.h"
#include "config/config_file.h"
#include "core/batch_render.h"
#include "core/command_line.h"
#include "core/main_loop.h"
#include "core/main_view.h"
#include "core/memory_blocks.h"
#include "core/player.h"
#include "gf1/gf1.h"
#include "host/console.h"
#include "host/runtime.h"
#include "list_editor/list_editor.h"
#include "ui/toolkit.h"
#include "ui/track_info.h"
#include "ui/track_load.h"
#include "wav/track.h"
#include "wav/wav_capture.h"

// Start-up sets it (StartKey, or Enter with "/pg"); the main loop takes it as its first key.
PendingKeyRecord PendingKey;

const char* const KoraUsage =
    "KORA ver. 1.0\n"
    "Usage: KORA.EXE filename.WAV | @filename.lst [/pg]\n"
    "WAV file MUST be one-chunk !!!\n"
    "\n"
    "/pg - play GF1\n";

namespace {

// Values the main view starts the run with; the panel and the playback start from their
// own objects' values (core/player.cpp).
void SetStartValues() { ShowTitles = 1; }

[[noreturn]] void EndKora() {
  CurrentTrack.file.Close();
  CloseGraphicsMode();
  FreeMemoryBlocks();
  ExitProgram(ExitNormal);
}

}  // namespace

void ShowUsage() {
  CloseGraphicsMode();
  ConsoleClear();
  ConsoleWrite(KoraUsage);
  ExitProgram(ExitAfterUsage);
}


void RunKora(const std::vector<std::string>& args) {
  if (!hostOptions.config.empty()) UseConfigFile(hostOptions.config);
  // Rendering from the command line opens no window, card or sound device.
  if (!hostOptions.render.empty()) ExitProgram(RunBatchRender(hostOptions.render, args));
  InitGraphics();
  CardStartup(OpenCaptureOfHostOptions());
  Gf1Startup();  // a missing card is only recorded in gf1Status
  if (args.empty() || args.size() > 2) ShowUsage();
  SetStartValues();
  AllocateFlangerTable();
  AllocateRenderBuffer();
  LoadConfig(Settings);
  LoadCommandLine(args);
  AllocateSampleRing();
  // The engine starts with nextBuffer 1, builds the flanger table from the settings just
  // read and designs the six bands; every track opened from here on is its source.
  CreateProgramEngine();
  SetListTrackPlayer(PlayForListEditor);
  CurrentTrack.index = 1;
  Zoom = 1;
  MainScreen();
  LoadTrack(true);
  if (MousePresent) MouseShow();
  MainLoop();
  EndKora();
}
