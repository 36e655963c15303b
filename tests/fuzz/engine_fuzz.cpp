// Any file through the effects engine with any settings: the first bytes of an input set
// the number of delay buffers and the vector level (the first field), then every setting
// within its range (two bytes a field, in the table's order); the rest is the track file. An accepted track is loaded block by block
// from its start to past its end, every block through the block stage and both channels'
// output stage, as playback and F10 run it; the filter display's probe runs once. The
// output is what the engine promises (engine.h, FinishSample): with the echo on every
// sample lies within -32767..32767; with the echo and the flanger off it is the block
// stage's samples as they stand in the ring. With the echo off nothing clamps, so -32768
// from the track may pass.
#include <algorithm>
#include <cstring>
#include <vector>

#include "config/settings.h"
#include "config/settings_table.h"
#include "effects/clamp.h"
#include "effects/engine.h"
#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "wav/wav_header.h"

namespace {

constexpr int BlocksAtMost = 4;

// Takes two bytes at a time from the front of the input, zeros once it is used up.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint16_t Next16() {
    uint16_t value = 0;
    for (int i = 0; i < 2; ++i) {
      value = static_cast<uint16_t>(value << 8 | (size > 0 ? *data : 0));
      if (size > 0) {
        ++data;
        --size;
      }
    }
    return value;
  }
};

void SetSettings(Reader& in) {
  SetDefaultSettings(Settings);
  for (const SettingRow& row : SettingRows()) {
    uint16_t low = LowestValue(row.range, Settings), high = HighestValue(row.range, Settings);
    if (high < low) high = low;
    SetSettingValue(row, Settings, static_cast<uint16_t>(low + in.Next16() % (high - low + 1u)));
  }
}

bool Clamped(const int16_t* samples, int count) {
  for (int i = 0; i < count; ++i) {
    if (samples[i] < -MaxSample) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OwnedEngineMemory memory(MaxDelayBuffers);
  Reader in {data, size};
  const uint16_t ring = in.Next16();
  DelayBufferCount = 1 + ring % MaxDelayBuffers;  // the echo taps' range follows it
  // Each level the processor offers, so that every vector path meets the inputs.
  const VectorLevel level = ring / MaxDelayBuffers % 2 == 1 ? VectorLevel::Wide : VectorLevel::Baseline;
  SetSettings(in);
  uint16_t probeFrequency = static_cast<uint16_t>(20 + in.Next16() % 19981);
  std::string path = WriteScratch("track.wav", in.data, in.size);

  DosFile file;
  Require(file.Open(path), "a regular file opens");
  WavKind kind = CheckWavHeader(file);
  if (kind > WavKind::Mono8) return 0;
  EngineMemory view = memory.Memory();
  view.count = DelayBufferCount;
  EffectsEngine engine(Settings, view);
  engine.SetVectorLevel(level);
  engine.SetSource({&file, kind, wavInfo.rate});
  engine.DesignAllBands();
  engine.BuildFlangerTable();
  file.Seek(WavHeaderBytes);
  engine.Reset();

  static int16_t left[EngineBlockFrames], right[EngineBlockFrames];
  for (int block = 0; block < BlocksAtMost; ++block) {
    uint32_t bytes = engine.LoadBlock(LoadMode::Read);
    Require(bytes <= EngineBlockBytes, "a block takes at most its own bytes");
    engine.FinishSamples(Channel::Left, 0, EngineBlockFrames, left, 1);
    engine.FinishSamples(Channel::Right, 0, EngineBlockFrames, right, 1);
    if (Settings.EC == 1) {
      Require(Clamped(left, EngineBlockFrames) && Clamped(right, EngineBlockFrames),
              "with the echo on, samples within -32767..32767");
    } else if (Settings.FC == 0) {
      const DelayBuffer& ring = engine.Buffer(engine.CurrentBuffer());
      Require(std::equal(left, left + EngineBlockFrames, ring.Samples(Channel::Left)) &&
                  std::equal(right, right + EngineBlockFrames, ring.Samples(Channel::Right)),
              "with the echo and flanger off, the block stage's samples");
    }
    if (bytes == 0) break;
  }
  engine.ProbeResponse(probeFrequency);
  return 0;
}
