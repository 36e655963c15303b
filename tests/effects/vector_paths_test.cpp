// The sample loops built for each vector level this processor runs, against their plain
// definitions (the formulas in each effect's header), over full-scale noise and the edge
// values: -32768, -32767, 0, 32767.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "effects/clamp.h"
#include "effects/echo.h"
#include "effects/engine_fixture.h"
#include "effects/karaoke.h"
#include "effects/phase.h"
#include "effects/volume.h"
#include "wav/sample_decode.h"

namespace {

// An odd length, so that every loop has a remainder after its vectors.
constexpr int Count = 1000 + 3;

// Each seed gives the same samples on every run; the six edge values go at both ends, the tail in
// reverse order (out[Count-1] is -32768), so that both the first vector and the remainder loop
// meet them.
std::vector<int16_t> Signal(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-32768, 32767);
  std::vector<int16_t> out(Count);
  for (int16_t& s : out) s = static_cast<int16_t>(value(random));
  const int16_t edges[] = {-32768, -32767, -1, 0, 1, 32767};
  for (int i = 0; i < 6; ++i) out[i] = out[Count - 1 - i] = edges[i];
  return out;
}

// The range is symmetric, so -32768 never comes out: -32768 - 32767 = -65535 clamps to -32767.
int16_t Clamped(int32_t v) { return static_cast<int16_t>(v < -32767 ? -32767 : v > 32767 ? 32767 : v); }

}  // namespace

TEST(VectorPaths, BlockStageStepsAsDefined) {
  for (VectorLevel level : LevelsOfThisProcessor()) {
    const std::vector<int16_t> l = Signal(1), r = Signal(2);
    for (uint16_t percent : {0, 1, 50, 99}) {
      std::vector<int16_t> got = l, want = l;
      // Integer division truncates toward zero, so at 50% -3 becomes -1, not -2.
      for (int16_t& s : want) s = static_cast<int16_t>(s * percent / 100);
      ScaleByPercent(got.data(), Count, percent, level);
      EXPECT_EQ(got, want) << "volume " << percent << "% at " << LevelName(level);
    }
    std::vector<int16_t> gotL = l, gotR = r, wantL = l, wantR = r;
    // The difference is taken in int32 before clamping: 32767 - (-32768) = 65535 becomes 32767.
    for (int i = 0; i < Count; ++i) wantL[i] = Clamped(l[i] - r[i]), wantR[i] = Clamped(r[i] - l[i]);
    RemoveCentre(gotL.data(), gotR.data(), Count, level);
    EXPECT_EQ(gotL, wantL) << "karaoke, left, at " << LevelName(level);
    EXPECT_EQ(gotR, wantR) << "karaoke, right, at " << LevelName(level);
    std::vector<int16_t> got = l, want = l;
    // -32768 has no positive counterpart in int16, so it stays as it is.
    for (int16_t& s : want) s = s == -32768 ? s : static_cast<int16_t>(-s);
    InvertPhase(got.data(), Count, level);
    EXPECT_EQ(got, want) << "phase at " << LevelName(level);
  }
}

TEST(VectorPaths, EchoMixAsDefined) {
  const std::vector<int16_t> dry = Signal(3), taps[3] = {Signal(4), Signal(5), Signal(6)};
  const int32_t vols[3] = {100, 37, 1};
  for (VectorLevel level : LevelsOfThisProcessor()) {
    // With no taps the dry signal is still clamped, so a dry -32768 comes out as -32767.
    for (int count = 0; count <= TapsPerChannel; ++count) {
      EchoRun run;
      run.count = count;
      std::vector<int16_t> want(Count), got(Count);
      for (int k = 0; k < count; ++k) run.samples[k] = taps[k].data(), run.vol[k] = vols[k];
      for (int i = 0; i < Count; ++i) {
        int32_t sum = dry[i];
        // Each tap is scaled and truncated on its own before the sum, so at volume 1 a tap of 99
        // adds 0.
        for (int k = 0; k < count; ++k) sum += taps[k][i] * vols[k] / 100;
        want[i] = Clamped(sum);
      }
      MixEchoRun(got.data(), dry.data(), run, Count, level);
      EXPECT_EQ(got, want) << count << " taps at " << LevelName(level);
    }
  }
}

TEST(VectorPaths, DecodingAsDefined) {
  // Four bytes per frame is enough for the widest kind, 16-bit stereo; the other kinds read only a
  // front part.
  std::vector<uint8_t> raw(4 * Count);
  std::mt19937 random(7);
  for (uint8_t& b : raw) b = static_cast<uint8_t>(random());
  raw[0] = 0x00, raw[1] = 0x80, raw[2] = 0xff, raw[3] = 0x7f;  // -32768 and 32767, or 8-bit 0, 128, 255, 127
  // Little-endian: the low byte comes first, so raw[0]=0x00 and raw[1]=0x80 give 0x8000, which is
  // -32768.
  auto word = [&](int i) { return static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8); };
  // 8-bit samples are unsigned around 128, so 0 gives -32768 and 255 gives 32512.
  auto byte = [&](int i) { return static_cast<int16_t>((raw[i] - 128) * 256); };
  struct Case {
    WavKind kind;
    const char* what;
  } cases[] = {{WavKind::Stereo16, "16-bit stereo"},
               {WavKind::Mono16, "16-bit mono"},
               {WavKind::Stereo8, "8-bit stereo"},
               {WavKind::Mono8, "8-bit mono"}};
  for (VectorLevel level : LevelsOfThisProcessor()) {
    for (const Case& c : cases) {
      std::vector<int16_t> wantL(Count), wantR(Count), gotL(Count), gotR(Count);
      for (int i = 0; i < Count; ++i) {
        switch (c.kind) {
          case WavKind::Stereo16: wantL[i] = word(2 * i), wantR[i] = word(2 * i + 1); break;
          case WavKind::Mono16: wantL[i] = wantR[i] = word(i); break;
          case WavKind::Stereo8: wantL[i] = byte(2 * i), wantR[i] = byte(2 * i + 1); break;
          // This case is 8-bit mono, the only kind left.
          default: wantL[i] = wantR[i] = byte(i); break;
        }
      }
      DecodeFrames(c.kind, raw.data(), Count, gotL.data(), gotR.data(), level);
      EXPECT_EQ(gotL, wantL) << c.what << ", left, at " << LevelName(level);
      EXPECT_EQ(gotR, wantR) << c.what << ", right, at " << LevelName(level);
    }
  }
}
