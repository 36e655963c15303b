#include "effects/flanger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>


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

namespace {

typedef int16_t Eight __attribute__((vector_size(16)));
typedef int16_t Four __attribute__((vector_size(8)));
typedef uint16_t EightUnsigned __attribute__((vector_size(16)));

// x div 2, truncating toward zero, for eight samples.
inline Eight HalfOf(Eight x) { return (x + reinterpret_cast<Eight>(reinterpret_cast<EightUnsigned>(x) >> 15)) >> 1; }

struct FlangerRun {
  const int16_t* table;
  uint16_t tableCount;
  int meanDelay;
  bool mix;
  const int16_t* block;
  const int16_t* before;
};

inline int16_t Delayed(const FlangerRun& f, int d) {
  return d >= 0 ? f.block[std::min(d, EngineBlockFrames - 1)] : f.before[EngineBlockFrames + d];
}

inline int16_t Mixed(const FlangerRun& f, int16_t x, int16_t w) { return f.mix ? static_cast<int16_t>(x / 2 + w / 2) : w; }

// The delay of the samples until the step moves on, then the step moved on.
inline int Offset(const FlangerRun& f, FlangerPhase& phase) {
  const int offset = f.table[phase.step] - f.meanDelay;
  if (++phase.step >= f.tableCount) phase.step = 0;
  return offset;
}

// Where four delayed samples from frame d on lie in one buffer, or nullptr.
inline const int16_t* Contiguous(const FlangerRun& f, int d) {
  if (d >= 0 && d + SamplesPerStep <= EngineBlockFrames) return f.block + d;
  if (d + SamplesPerStep <= 0) return f.before + EngineBlockFrames + d;
  return nullptr;
}

}  // namespace

void RunFlanger(FlangerPhase& phase, const int16_t* table, uint16_t tableCount, uint16_t f1, bool mix,
                const int16_t* block, const int16_t* before, int first, int count, int16_t* out) {
  const FlangerRun f {table, tableCount, FramesPerTenthMs * f1, mix, block, before};
  const int end = first + count;
  int j = first;
  // Sample by sample until the step is about to move on.
  auto single = [&](int offset) {
    *out++ = Mixed(f, block[j], Delayed(f, j + offset));
    ++j;
    if (++phase.tick == SamplesPerStep) phase.tick = 0;
  };
  while (j < end && phase.tick != 0) {
    const int offset = f.table[phase.step] - f.meanDelay;
    single(offset);
    if (phase.tick == 0 && ++phase.step >= f.tableCount) phase.step = 0;
  }
  // Two whole steps, eight samples, at a time.
  while (end - j >= 2 * SamplesPerStep) {
    const int first4 = Offset(f, phase), second4 = Offset(f, phase);
    const int16_t* a = Contiguous(f, j + first4);
    const int16_t* b = Contiguous(f, j + SamplesPerStep + second4);
    if (a && b) {
      // The two halves go straight into one vector register (through memory they would
      // wait for each other).
      Four first, second;
      std::memcpy(&first, a, sizeof first);
      std::memcpy(&second, b, sizeof second);
      const Eight w = __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7);
      Eight x;
      std::memcpy(&x, block + j, sizeof x);
      const Eight y = mix ? HalfOf(x) + HalfOf(w) : w;
      std::memcpy(out, &y, 16);
      out += 2 * SamplesPerStep;
      j += 2 * SamplesPerStep;
    } else {
      for (int k = 0; k < SamplesPerStep; ++k) single(first4);
      for (int k = 0; k < SamplesPerStep; ++k) single(second4);
    }
  }
  // The rest, sample by sample.
  while (j < end) {
    const int offset = f.table[phase.step] - f.meanDelay;
    single(offset);
    if (phase.tick == 0 && ++phase.step >= f.tableCount) phase.step = 0;
  }
}

void Flanger::BuildTable(const SettingsRecord& settings) { count = FillFlangerTable(table, settings.F2, settings.F3); }

void Flanger::ResetSteps() {
  for (FlangerPhase& p : phase) p.step = 0;
}

void Flanger::Run(const SettingsRecord& settings, Channel c, const int16_t* block, const int16_t* before, int first,
                  int frames, int16_t* out) {
  RunFlanger(phase[static_cast<int>(c)], table, count, settings.F1, settings.F4 == 1, block, before, first, frames,
             out);
}
