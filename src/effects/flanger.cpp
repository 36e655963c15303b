#include "effects/flanger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/engine.h"

namespace {

constexpr uint32_t TableCountScale = 110250;  // count = this div F3
constexpr int FramesPerTenthMs = 4;
constexpr int SamplesPerStep = 4;

}  // namespace

uint16_t FillFlangerTable(int16_t* table, uint16_t f2, uint16_t f3) {
  // F3 >= 5 keeps the period within the table; a smaller one is held there too.
  uint32_t count = f3 == 0 ? FlangerTableEntries : std::min<uint32_t>(TableCountScale / f3, FlangerTableEntries);
  const long double step = 2 * std::numbers::pi_v<long double> / count;
  const long double amplitude = static_cast<long double>(FramesPerTenthMs) * f2;
  for (uint32_t i = 0; i < count; ++i) table[i] = static_cast<int16_t>(std::nearbyint(amplitude * std::sin(step * i)));
  return static_cast<uint16_t>(count);
}

void RunFlanger(FlangerPhase& phase, const int16_t* table, uint16_t tableCount, uint16_t f1, bool mix,
                const int16_t* block, const int16_t* before, int first, int count, int16_t* out) {
  const int meanDelay = FramesPerTenthMs * f1;
  const int end = first + count;
  uint16_t step = phase.step;
  int tick = phase.tick;
  for (int j = first; j < end;) {
    // The samples until the step moves on share one table entry.
    const int run = std::min(SamplesPerStep - tick, end - j);
    const int offset = table[step] - meanDelay;
    for (int k = 0; k < run; ++k, ++j) {
      int d = j + offset;
      int16_t w = d >= 0 ? block[std::min(d, EngineBlockFrames - 1)] : before[EngineBlockFrames + d];
      int16_t x = block[j];
      *out++ = mix ? static_cast<int16_t>(x / 2 + w / 2) : w;
    }
    tick += run;
    if (tick == SamplesPerStep) {
      tick = 0;
      if (++step >= tableCount) step = 0;
    }
  }
  phase.step = step;
  phase.tick = static_cast<uint8_t>(tick);
}

void EffectsEngine::BuildFlangerTable() {
  flangerCount = FillFlangerTable(flangerTable, settings.F2, settings.F3);
}
