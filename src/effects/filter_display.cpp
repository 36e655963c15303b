#include "effects/filter_display.h"

#include <cmath>
#include <cstdio>

#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "ui/colours.h"
#include "ui/toolkit.h"

namespace {

constexpr uint32_t ProbeRateHz = 44100;
constexpr double ProbePeak = 8192;  // the probe's sine: a quarter of full scale
constexpr double SilentGainDb = -92;

// The plot: columns 96..545, 10 pixels a dB with 0 dB at y 180, +12 dB at the top line
// and -24 dB at the bottom one.
constexpr int FirstColumn = 96, LastColumn = 545;
constexpr int TopY = 60, BottomY = 420, ZeroDbY = 180;
constexpr int GridPitch = 40;
constexpr int VerticalGrid[] = {146, 213, 263, 329, 379, 429, 480, 530};
// 20 Hz at the first column, 166.7 columns a decade.
constexpr double FirstDecade = 1.3, DecadePerColumn = 0.006;

struct Label {
  int x;
  const char* text;
};
constexpr Label FrequencyLabels[] = {{88, "20"},  {138, "40"},  {201, "100"}, {251, "200"}, {317, "500"},
                                     {371, "1k"}, {421, "2k"},  {472, "4k"},  {522, "8k"},  {555, "[Hz]"}};
constexpr int FrequencyLabelY = 428;
constexpr int GainLabelX = 65, GainLabelY = 57;

void DrawGrid() {
  DrawBox(FirstColumn - 1, TopY - 1, 451, 362, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
  SetLineStyle(LineStyle::Dotted);
  SetColor(Colour::Black);
  for (int k = 1; k <= 8; ++k) Line(FirstColumn, TopY + GridPitch * k, LastColumn, TopY + GridPitch * k);
  for (int x : VerticalGrid) Line(x, TopY, x, BottomY - 1);
  for (int k = 0; k <= 9; ++k) {
    const int db = 12 - 4 * k;
    char text[8];
    std::snprintf(text, sizeof text, db > 0 ? "+%d" : "%d", db);
    DrawText(GainLabelX, GainLabelY + GridPitch * k, Colour::Black, NoShadow, text);
  }
  DrawText(58, 37, Colour::Black, NoShadow, "[dB]");
  for (const Label& l : FrequencyLabels) DrawText(l.x, FrequencyLabelY, Colour::Black, NoShadow, l.text);
}

double GainDb(int peak) {
  if (peak == 0) return SilentGainDb;
  if (peak >= ProbePeak) return 20 * std::log10(peak / ProbePeak);
  return -20 * std::log10(ProbePeak / peak);
}

int GainY(double gainDb) { return ZeroDbY - static_cast<int>(std::nearbyint(gainDb * 100)) / 10; }

bool OnPlot(int y) { return y >= TopY && y <= BottomY; }

}  // namespace

void ShowFilter(EffectsEngine& engine) {
  // The probe runs at 44100 Hz whatever the track's rate; the track's design comes back
  // when the display ends, so that playback goes on with the bands for its own rate.
  const uint32_t trackRate = engine.DesignRate();
  auto restore = [&] {
    MouseShow();
    engine.SetDesignRate(trackRate);
    engine.DesignAllBands();
  };
  engine.SetDesignRate(ProbeRateHz);
  engine.DesignAllBands();
  MouseHide();
  ClearDevice();
  DrawGrid();
  SetLineStyle(LineStyle::Solid);
  SetColor(Colour::Red);
  double decade = FirstDecade;
  int previousY = 0;
  for (int column = FirstColumn; column <= LastColumn; ++column) {
    const auto frequency = static_cast<uint16_t>(std::nearbyint(std::pow(10.0, decade)));
    decade += DecadePerColumn;
    engine.ClearEqHistory();
    const int y = GainY(GainDb(engine.ProbeResponse(frequency)));
    if (column > FirstColumn && OnPlot(y) && OnPlot(previousY)) Line(column, y, column - 1, previousY);
    previousY = y;
    if (KeyPressed() && ReadKey() == Key::Esc) {
      restore();
      return;
    }
  }
  WaitForKey();
  restore();
}
