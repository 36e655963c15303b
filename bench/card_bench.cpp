// per_second_of_sound is the time the work takes for each second that it lasts as sound:
// 10 ms per second is one per cent of one core.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "card/gf1_card.h"
#include "gf1/gf1.h"

namespace {

constexpr uint16_t CardBase = 0x220;

// A card started by the driver, its two channel areas full of noise, fourteen voices looping
// over them as the player sets them up; the first `audible` of each side's seven have a
// volume, the others are silent (volume 0) but run on.
void StartPlayerVoices(uint32_t hz, int audible = 7) {
  Gf1Startup();
  Gf1BulkWriter writer;
  writer.Begin(0);
  uint32_t noise = 1;
  for (uint32_t i = 0; i < 0x40000; ++i) {
    noise = noise * 1664525u + 1013904223u;
    writer.Put(static_cast<uint8_t>(noise >> 24));
  }
  for (uint8_t v = 0; v < 14; ++v) {
    bool left = v < 7;
    Gf1SetPan(v, static_cast<uint8_t>(left ? v : v + 2));
    Gf1SetVolume(v, static_cast<uint16_t>(v % 7 < audible ? 511 - 30 * (v % 7) : 0));
    Gf1SetFrequency(v, hz);
    Gf1SetupVoice(v, left ? 0 : 0x20000, left ? 0 : 0x20000, left ? 0x1FFFF : 0x3FFFF, 0x0D);
  }
  for (uint8_t v = 0; v < 14; ++v) Gf1StartVoice(v, 0x0D);
}

// One second of output per iteration, at the voices' rate (Hz) with the audible voices of
// each side (7 of 7, or 3 of 7 and 4 silent, as the bench of the whole program plays).
void MixFourteenVoices(benchmark::State& state) {
  Gf1Card card(CardBase);
  AttachPortDevice(&card);
  StartPlayerVoices(static_cast<uint32_t>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) card.RenderTo(card.FramesProduced() + OutputRateHz);
  state.counters["per_second_of_sound"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  AttachPortDevice(nullptr);
}
BENCHMARK(MixFourteenVoices)
    ->ArgNames({"hz", "audible"})
    ->Args({44100, 7})
    ->Args({48000, 7})
    ->Args({22050, 7})
    ->Args({44100, 3})
    ->Unit(benchmark::kMillisecond);

// The port traffic of one fill as playback makes it: a half of both channel areas, 65536
// samples each, streamed 2048 at a time (two port writes a byte, in bursts) while the card
// plays on. The fill has 0.743 s of sound to do it in.
void BulkWriteOneFill(benchmark::State& state) {
  constexpr int Piece = 2048;
  Gf1Card card(CardBase);
  AttachPortDevice(&card);
  StartPlayerVoices(44100);
  card.PaceByDevice(1024);  // every burst looks up the present, as with a device
  int16_t samples[Piece];
  for (int i = 0; i < Piece; ++i) samples[i] = static_cast<int16_t>(i * 977);
  Gf1BulkWriter writer;
  for (auto _ : state) {
    for (uint32_t area : {0x00000u, 0x20000u}) {
      writer.Begin(area);
      for (int piece = 0; piece < 0x10000 / Piece; ++piece) {
        writer.Resume();
        writer.PutSamples(samples, Piece);
      }
    }
  }
  state.counters["per_second_of_sound"] =
      benchmark::Counter(1.0 / 0.743, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  AttachPortDevice(nullptr);
}
BENCHMARK(BulkWriteOneFill)->Unit(benchmark::kMillisecond);

// What the level meters read from the card at each poll of the panel while it plays: voice
// 0's position and every fourth byte of a window of each channel (VI = 40).
void MeterReadsOnePoll(benchmark::State& state) {
  Gf1Card card(CardBase);
  AttachPortDevice(&card);
  StartPlayerVoices(44100);
  card.PaceByDevice(1024);
  uint8_t bytes[40];
  for (auto _ : state) {
    uint32_t a = Gf1GetPosition(0) + 1;
    Gf1PeekMany(a + 4, 4, 40, bytes);
    Gf1PeekMany(a + 4 + 0x20000, 4, 40, bytes);
    benchmark::DoNotOptimize(bytes);
  }
  AttachPortDevice(nullptr);
}
BENCHMARK(MeterReadsOnePoll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
