// Any file through the effects engine with any settings: the first bytes of an input set
// every setting within its range (two bytes a field, in the table's order) and the number
// of delay buffers; the rest is the track file. An accepted track is loaded block by block
// from its start to past its end, every block through the block stage and both channels'
// output stage, as playback and F10 run it; the filter display's probe runs once. Every
// output sample lies within -32767..32767.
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
  SetDefaultSettings();
  for (const SettingRow& row : SettingRows()) {
    uint16_t low = LowestValue(row.range), high = HighestValue(row.range);
    if (high < low) high = low;
    SetSettingValue(row, static_cast<uint16_t>(low + in.Next16() % (high - low + 1u)));
  }
}

bool InRange(const int16_t* samples, int count) {
  for (int i = 0; i < count; ++i) {
    if (samples[i] < -MaxSample) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OwnedEngineMemory memory(MaxDelayBuffers);
  Reader in {data, size};
  DelayBufferCount = 1 + in.Next16() % MaxDelayBuffers;  // the echo taps' range follows it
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
  engine.SetSource({&file, kind, wavInfo.rate});
  engine.DesignAllBands();
  engine.BuildFlangerTable();
  file.Seek(WavHeaderBytes);
  engine.Reset();

  static int16_t left[EngineBlockFrames], right[EngineBlockFrames];
  for (int block = 0; block < BlocksAtMost; ++block) {
    uint32_t bytes = engine.LoadBlock(LoadMode::Read, false);
    Require(bytes <= EngineBlockBytes, "a block takes at most its own bytes");
    engine.FinishSamples(Channel::Left, 0, EngineBlockFrames, left, 1);
    engine.FinishSamples(Channel::Right, 0, EngineBlockFrames, right, 1);
    Require(InRange(left, EngineBlockFrames) && InRange(right, EngineBlockFrames), "samples within -32767..32767");
    if (bytes == 0) break;
  }
  engine.ProbeResponse(probeFrequency);
  return 0;
}
