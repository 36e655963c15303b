#include "core/help.h"

#include <string>

#include "core/main_loop.h"
#include "host/input.h"
#include "host/keys.h"
#include "ui/colours.h"
#include "ui/toolkit.h"
#include "wav/track.h"

namespace {

// The keys of the main view as the help box lists them, from y = 240 on, 10 pixels apart.
// "sek" and the PgUp/PgDown wording are the program's own.
constexpr const char* KeyLines[] = {
    "Right, Left      +,-  0.01 sek",
    "Up, Down         +,-  1.00 sek",
    "Ctrl-Right, Left +,- 10.00 sek",
    "Home, End        Go To Start / End",
    "F1               Help",
    "F2               Save Config",
    "F3               Show Filter",
    "F4               Search & Show Max Peak",
    "F5               Search Level",
    "F7               Exchange Playlists (First/Second)",
    "F9               Exchange Names (Filename/Title)",
    "F10              Save WAV with digital effects",
    "Enter            Play GF1",
    "+, -             Zoom",
    "PgUp, PgDown     Next, Prev Track",
    "Alt-P            Edit Play List",
};

constexpr int TextX = 124;

void Line(int y, const std::string& text) { DrawText(TextX, y, Colour::White, WithShadow, text); }

}  // namespace

void ShowHelp() {
  const WavInfo& info = CurrentTrack.info;
  MouseHide();
  DrawTitledBox(116, 100, 414, 305, Colour::Grey, Colour::LightGrey, Colour::DarkGrey, " HELP ");
  Line(120, "KORA ver. 1.0");
  Line(130, "(one chunk format only)");
  Line(170, "WAV info   : " + std::to_string(info.rate) + " Hz, " + std::to_string(info.bits) +
                " bits, " + (info.channels == 1 ? "mono." : "stereo."));
  Line(180, "Sound size : " + std::to_string(info.dataSize) + " bytes.");
  Line(220, "Keys :");
  int y = 240;
  for (const char* line : KeyLines) {
    Line(y, line);
    y += 10;
  }
  MouseShow();

  // Any key or button closes the box; of an extended key only the first code is taken
  // here, the main loop throws the second away.
  WaitKeyOrClick();
  if (KeyPressed()) ReadKey();
  mainKey = Key::Enter;
}
