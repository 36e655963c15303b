// RenderToWav in the process: the file it writes, its progress, an abort, and the two
// channels on two threads giving what one thread gives, at every vector level.
#include <gtest/gtest.h>

#include <filesystem>

#include "effects/engine_fixture.h"
#include "effects/render.h"
#include "support/wav_files.h"

namespace {

constexpr int B = EngineBlockFrames;

// Every digital effect on.
void EverythingOn(SettingsRecord& s) {
  s.DL = 90;
  s.DR = 70;
  s.KA = 1;
  s.RP = 1;
  s.EQ = 1;
  s.Q[1] = EqBand {100, 10, 46, 1};
  s.Q[2] = EqBand {1000, 20, 30, 1};
  s.Q[3] = EqBand {8000, 15, 48, 1};
  s.Q[4] = EqBand {60, 10, 50, 1};
  s.Q[5] = EqBand {3000, 30, 35, 2};
  s.Q[6] = EqBand {12000, 10, 40, 4};
  s.FC = 1;
  s.F4 = 1;
  s.EC = 1;
  for (int tap = 1; tap <= 6; ++tap) s.E[tap] = EchoTap {static_cast<uint16_t>(40 * tap), static_cast<uint16_t>(15 * tap)};
}

class Render : public ::testing::Test {
 protected:
  // A 16-bit stereo track of the given frames, as a WAV file, open as the engine's source.
  void UseWav(EngineFixture& f, int frames) {
    std::vector<Frame> samples = MakeFrames(frames, [](int t) { return (int64_t {t} * 7919) % 50000 - 25000; },
                                            [](int t) { return (int64_t {t} * 104729) % 40000 - 20000; });
    std::vector<uint8_t> wav = WavBytes(44100, 2, 16, StereoBytes(samples));
    WriteFileBytes(f.dir / "track.wav", wav);
    f.file.Open(f.dir / "track.wav");
    header.bytes.fill(0);
    std::copy(wav.begin(), wav.begin() + WavHeaderBytes, header.bytes.begin());
    f.engine.SetSource(TrackSource {&f.file, WavKind::Stereo16, 44100});
  }
  WavHeader header;
  std::vector<int16_t> buffer = std::vector<int16_t>(RenderBufferSamples);
};

}  // namespace

TEST_F(Render, TwoThreadsGiveWhatOneGives) {
  // The second thread loads ahead as far as the ring allows: several blocks, one, or none
  // (a tap reaching all around the ring, or a ring of two buffers).
  struct Case {
    const char* what;
    int buffers;
    uint16_t longestDel;
    int ahead;
  } cases[] = {
      {"short taps", 20, 240, 17},
      {"a tap 17 blocks back", 20, 3000, 2},
      {"a tap 19 blocks back", 20, 3534, 0},
      {"a two-buffer ring", 2, 240, 0},
      {"a three-buffer ring, taken around", 3, 3534, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> first;  // the first render, which every other must equal
    for (VectorLevel level : LevelsOfThisProcessor()) {
    for (bool parallel : {false, true}) {
      EngineFixture f(c.buffers);
      f.engine.SetVectorLevel(level);
      EverythingOn(f.settings);
      f.settings.E[6].del = c.longestDel;
      f.engine.BuildFlangerTable();
      f.engine.DesignAllBands();
      EXPECT_EQ(f.engine.LoadAheadLimit(), c.ahead) << c.what;
      UseWav(f, 9 * B + 123);
      std::vector<int> percents;
      auto progress = [&](int p) {
        percents.push_back(p);
        return true;
      };
      ASSERT_EQ(RenderToWav(f.engine, header, f.dir / "out.wav", progress, buffer.data(), parallel), RenderStatus::Done);
      std::vector<uint8_t> result = ReadFileBytes(f.dir / "out.wav");
      // 10 blocks of data make three groups, and a fourth group of tails.
      EXPECT_EQ(percents, (std::vector<int> {44, 89, 100, 100})) << c.what;
      if (first.empty()) {
        first = result;
      } else {
        EXPECT_EQ(result, first) << c.what << (parallel ? ", two threads" : ", one thread") << " at "
                                      << LevelName(level);
      }
    }
    }
    ASSERT_EQ(first.size(), 44u + 4 * 4 * EngineBlockBytes) << c.what;
  }
}

TEST_F(Render, AnAbortLeavesNoFileAndTheOldOneAsItWas) {
  EngineFixture f;
  UseWav(f, 20 * B);
  WriteText(f.dir / "out.wav", "older");
  int groups = 0;
  auto stopAfterOne = [&](int) { return ++groups < 2; };
  EXPECT_EQ(RenderToWav(f.engine, header, f.dir / "out.wav", stopAfterOne, buffer.data()), RenderStatus::Aborted);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(ReadText(f.dir / "out.wav"), "older");
  EXPECT_EQ(f.dir.Names(), (std::vector<std::string> {"out.wav", "track.wav"})) << "no temporary left";
}

TEST_F(Render, AnOutputThatCannotBeCreated) {
  EngineFixture f;
  UseWav(f, B);
  auto any = [](int) { return true; };
  EXPECT_EQ(RenderToWav(f.engine, header, f.dir / "no/such/dir/out.wav", any, buffer.data()), RenderStatus::CreateFailed);
}
