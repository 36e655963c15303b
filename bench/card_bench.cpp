// per_second_of_sound is the time the work takes for each second that it lasts as sound:
// 10 ms per second is one per cent of one core.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "card/gf1_card.h"
#include "gf1/gf1.h"

namespace {

constexpr uint16_t CardBase = 0x220;

// A card started by the driver, its two channel areas full of noise, fourteen voices looping
// over them as the player sets them up.
void StartPlayerVoices(uint32_t hz) {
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
    Gf1SetVolume(v, static_cast<uint16_t>(511 - 30 * (v % 7)));
    Gf1SetFrequency(v, hz);
    Gf1SetupVoice(v, left ? 0 : 0x20000, left ? 0 : 0x20000, left ? 0x1FFFF : 0x3FFFF, 0x0D);
  }
  for (uint8_t v = 0; v < 14; ++v) Gf1StartVoice(v, 0x0D);
}

// One second of output per iteration.
void MixFourteenVoices(benchmark::State& state) {
  Gf1Card card(CardBase);
  AttachPortDevice(&card);
  StartPlayerVoices(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) card.RenderTo(card.FramesProduced() + OutputRateHz);
  state.counters["per_second_of_sound"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  AttachPortDevice(nullptr);
}
BENCHMARK(MixFourteenVoices)->Arg(44100)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond);

// The port traffic of one fill: a half of both channel areas, 131072 bytes written two port
// writes a byte while the card plays on. The fill has 0.743 s of sound to do it in.
void BulkWriteOneFill(benchmark::State& state) {
  Gf1Card card(CardBase);
  AttachPortDevice(&card);
  StartPlayerVoices(44100);
  card.PaceByDevice(1024);  // every access looks up the present, as with a device
  Gf1BulkWriter writer;
  for (auto _ : state) {
    for (uint32_t area : {0x00000u, 0x20000u}) {
      writer.Begin(area);
      for (uint32_t i = 0; i < 0x10000; ++i) writer.Put(static_cast<uint8_t>(i));
    }
  }
  state.counters["per_second_of_sound"] =
      benchmark::Counter(1.0 / 0.743, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  AttachPortDevice(nullptr);
}
BENCHMARK(BulkWriteOneFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
