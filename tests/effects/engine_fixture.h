// An effects engine over memory of its own, with default settings (every effect off) and
// a track made in code: raw sample bytes read from position 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "effects/engine.h"
#include "host/files.h"
#include "support/support.h"

struct Frame {
  int16_t left = 0, right = 0;
  bool operator==(const Frame&) const = default;
};

// Default settings: DL = DR = 100, no karaoke, phase, equaliser, flanger or echo.
SettingsRecord QuietSettings();

class EngineFixture {
 public:
  explicit EngineFixture(int buffers = MaxDelayBuffers);

  // The track: these bytes in this format.
  void UseTrack(const std::vector<uint8_t>& bytes, WavKind kind);
  void UseFrames(const std::vector<Frame>& frames);
  // One LoadBlock(read) and its 2 x 8192 output samples, through FinishSamples.
  std::vector<Frame> NextBlock(uint32_t* bytes = nullptr);

  SettingsRecord settings = QuietSettings();
  OwnedEngineMemory memory;
  EffectsEngine engine;
  TempDir dir;
  DosFile file;
};

// The vector levels this processor runs (each is tested against the plain definition; a
// level the processor lacks cannot run here), and a level's name for messages.
std::vector<VectorLevel> LevelsOfThisProcessor();
const char* LevelName(VectorLevel level);

std::vector<uint8_t> StereoBytes(const std::vector<Frame>& frames);
// frames[t] = {f(t), g(t)} for t = 0..count-1.
template <typename F, typename G>
std::vector<Frame> MakeFrames(int count, F f, G g) {
  std::vector<Frame> frames(count);
  for (int t = 0; t < count; ++t) frames[t] = {static_cast<int16_t>(f(t)), static_cast<int16_t>(g(t))};
  return frames;
}
