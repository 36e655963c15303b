// The peak search over a long track: every block read, scanned and its percentage drawn.
// The target is a 10-minute 44100 Hz stereo track within 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/search.h"
#include "host/screen.h"
#include "wav/track.h"
#include "wav/wav_header.h"

namespace {

// A 16-bit stereo 44100 Hz track of the given minutes: a slow ramp, so no block is silent.
std::string WriteTrack(int minutes) {
  std::string path = (std::filesystem::temp_directory_path() / "kora-bench-10min.wav").string();
  const uint32_t frames = 44100u * 60u * static_cast<uint32_t>(minutes);
  WavHeader header;
  std::copy_n("RIFF", 4, header.bytes.begin());
  std::copy_n("WAVEfmt ", 8, header.bytes.begin() + 8);
  std::copy_n("data", 4, header.bytes.begin() + 36);
  header.Set32(16, 16);
  header.Set16(20, 1);
  header.SetChannels(2);
  header.SetSampleRate(44100);
  header.SetByteRate(44100 * 4);
  header.SetBlockAlign(4);
  header.SetBitsPerSample(16);
  header.SetDataSize(frames * 4);
  header.SetRiffSize(36 + frames * 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(header.bytes.data(), 1, header.bytes.size(), f);
  std::vector<int16_t> chunk(2 * 44100);
  for (uint32_t done = 0; done < frames; done += 44100) {
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<int16_t>((done / 441 + i * 7) % 30000);
    std::fwrite(chunk.data(), sizeof(int16_t), chunk.size(), f);
  }
  std::fclose(f);
  return path;
}

void BM_SearchMaxPeakTenMinutes(benchmark::State& state) {
  std::string path = WriteTrack(10);
  WavKind kind = WavKind::NotRecognized;
  if (!OpenTrackFile(path, kind) || kind != WavKind::Stereo16) {
    state.SkipWithError("cannot open the benchmark track");
    return;
  }
  ResetScreen();
  for (auto _ : state) {
    SearchMaxPeak();
    benchmark::DoNotOptimize(CurrentTrack.position);
  }
  state.counters["blocks"] = CurrentTrack.lastBlock + 1;
  state.counters["target_s"] = 0.5;
  CurrentTrack.file.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SearchMaxPeakTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
