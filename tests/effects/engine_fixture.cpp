/*
 * Builds the engine fixture for the effects tests: default settings, engine memory of its own and
 * a temporary directory, with a track written there as raw bytes and handed to the engine as a
 * 44100 Hz source. NextBlock runs one LoadBlock and then FinishSamples over the whole block for
 * each channel. Also turns frames into interleaved little-endian bytes and lists the vector levels
 * this processor runs.
 */
#include "effects/engine_fixture.h"

#include "support/wav_files.h"

SettingsRecord QuietSettings() {
  SettingsRecord settings;
  SetDefaultSettings(settings);
  return settings;
}

// settings and memory are declared before engine, so both exist by the time the engine is built
// from them.
EngineFixture::EngineFixture(int buffers) : memory(buffers), engine(settings, memory.Memory()) {}

void EngineFixture::UseTrack(const std::vector<uint8_t>& bytes, WavKind kind) {
  WriteFileBytes(dir / "track.raw", bytes);
  file.Open(dir / "track.raw");
  // The rate given here is the one the equaliser tests design against (44100).
  engine.SetSource(TrackSource {&file, kind, 44100});
}

void EngineFixture::UseFrames(const std::vector<Frame>& frames) { UseTrack(StereoBytes(frames), WavKind::Stereo16); }

std::vector<Frame> EngineFixture::NextBlock(uint32_t* bytes) {
  uint32_t got = engine.LoadBlock(LoadMode::Read);
  if (bytes) *bytes = got;
  std::vector<int16_t> left(EngineBlockFrames), right(EngineBlockFrames);
  engine.FinishSamples(Channel::Left, 0, EngineBlockFrames, left.data(), 1);
  engine.FinishSamples(Channel::Right, 0, EngineBlockFrames, right.data(), 1);
  std::vector<Frame> out(EngineBlockFrames);
  for (int j = 0; j < EngineBlockFrames; ++j) out[j] = {left[j], right[j]};
  return out;
}

std::vector<uint8_t> StereoBytes(const std::vector<Frame>& frames) {
  std::vector<uint8_t> bytes;
  bytes.reserve(4 * frames.size());
  for (const Frame& f : frames) {
    for (int16_t s : {f.left, f.right}) {
      bytes.push_back(static_cast<uint8_t>(s));
      // Low byte first: -1 gives FF FF, 32767 gives FF 7F.
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
  }
  return bytes;
}

std::vector<VectorLevel> LevelsOfThisProcessor() {
  std::vector<VectorLevel> levels;
  for (VectorLevel level : VectorLevels) {
    // A level is kept only when UsableVectorLevel hands it back unchanged.
    if (UsableVectorLevel(level) == level) levels.push_back(level);
  }
  return levels;
}

const char* LevelName(VectorLevel level) { return level == VectorLevel::Wide ? "wide vectors" : "baseline vectors"; }
