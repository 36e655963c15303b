// F10 as a user meets it: kora run headless renders the current track into a WAV file
// named in a dialog; the files it leaves (and does not leave) are checked byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "config/settings.h"
#include "effects/render.h"
#include "host/files.h"
#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "wav/wav_header.h"

namespace {

// Every data chunk checked below is a whole number of these groups; at 4 bytes a 16-bit stereo
// frame, one group holds 32768 frames.
constexpr uint32_t GroupBytes = 131072;  // four engine blocks

// Reads a little-endian 32-bit field from a WAV header. The top byte is cast first because a
// promoted int shifted left by 24 can reach the sign bit.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The source data as 16-bit stereo little-endian bytes.
std::vector<uint8_t> AsStereo16(const std::vector<uint8_t>& data, uint16_t channels, uint16_t bits) {
  std::vector<uint8_t> out;
  auto put = [&](int16_t s) {
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  };
  // The loop drops a trailing partial frame. An 8-bit sample is unsigned around 128 and is scaled
  // by 256, so byte 0 gives -32768, 128 gives 0 and 255 gives 32512.
  const size_t bytesPerSample = bits / 8;
  for (size_t at = 0; at + bytesPerSample * channels <= data.size(); at += bytesPerSample * channels) {
    int16_t s[2];
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = &data[at + bytesPerSample * c];
      s[c] = bits == 16 ? static_cast<int16_t>(p[0] | p[1] << 8) : static_cast<int16_t>((p[0] - 128) * 256);
    }
    // For mono, channels - 1 is 0, so the one sample goes to both sides.
    put(s[0]);
    put(s[channels - 1]);
  }
  return out;
}

std::vector<uint8_t> Pattern(size_t bytes, unsigned seed) {
  std::vector<uint8_t> data(bytes);
  // The i * 131 term alone would repeat every 256 bytes; adding i >> 9 shifts it each 512 bytes,
  // so a mis-placed block or group shows up as a difference.
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return data;
}

// F10 opens the name box, the name is typed, Enter renders, and the final Esc leaves the program.
const std::string RenderScript = "key F10\ntype out.wav\nkey Enter\nkey Esc\n";

class RenderRun : public ::testing::Test, public KoraSession {
 protected:
  std::vector<uint8_t> Out(const std::string& name = "out.wav") { return ReadFileBytes(dir / name); }
  // Names in the directory besides kora's own files and the session's.
  std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const std::string& n : dir.Names()) {
      if (n != "kora" && n != "kora.gf1" && n != "session.script" && n.find(".png") == std::string::npos) names.push_back(n);
    }
    return names;
  }
};

}  // namespace

TEST_F(RenderRun, FourFormatsWithNoEffectGiveTheConvertedSource) {
  struct Case {
    const char* name;
    uint32_t rate;
    uint16_t channels, bits;
    size_t dataBytes;
    // Examples: 40000 stereo 16-bit frames make 160000 output bytes, which fill two groups, then
    // one silent tail group makes 3. 32769 8-bit mono frames make 131076 bytes, also 3. Exactly
    // 131072 bytes make one group plus the tail, 2.
    uint32_t groups;  // in the output, the silent tail included
  } cases[] = {
      {"16-bit stereo", 44100, 2, 16, 4 * 40000, 3},
      {"16-bit mono", 22050, 1, 16, 2 * 40000, 3},
      {"8-bit stereo", 11025, 2, 8, 2 * 32768, 2},
      {"8-bit mono", 8000, 1, 8, 32769, 3},
      {"exactly one group of 16-bit stereo", 44100, 2, 16, GroupBytes, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = Pattern(c.dataBytes, c.bits + c.channels);
    WriteFileBytes(dir / "song.wav", WavBytes(c.rate, c.channels, c.bits, data));
    // Removing the previous case's output makes each case check a file written by this run.
    std::filesystem::remove(dir / "out.wav");
    ProgramRun run = RunHeadless({"song.wav"}, RenderScript);
    ASSERT_EQ(run.status, 0) << c.name << run.err;
    std::vector<uint8_t> out = Out();
    // The header must always describe 16-bit stereo PCM at the source's own rate. The byte rate is
    // rate * 4, the block align is 4, and the RIFF size is the data size plus the 36 header bytes
    // after it.
    const uint32_t dataSize = c.groups * GroupBytes;
    ASSERT_EQ(out.size(), 44 + dataSize) << c.name;
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(Get32(out, 4), dataSize + 36) << c.name;
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Get32(out, 16), 16u);
    EXPECT_EQ(Get16(out, 20), 1) << "format tag";
    EXPECT_EQ(Get16(out, 22), 2) << c.name;
    EXPECT_EQ(Get32(out, 24), c.rate) << c.name;
    EXPECT_EQ(Get32(out, 28), c.rate * 4) << c.name;
    EXPECT_EQ(Get16(out, 32), 4) << c.name;
    EXPECT_EQ(Get16(out, 34), 16) << c.name;
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "data");
    EXPECT_EQ(Get32(out, 40), dataSize) << c.name;
    std::vector<uint8_t> expected = AsStereo16(data, c.channels, c.bits);
    expected.resize(dataSize, 0);  // then silence: the rest of the last block and the tail group
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 44)) << c.name;
    // Only the output and the source may remain: no temporary file is left beside them.
    EXPECT_EQ(Left(), (std::vector<std::string> {"out.wav", "song.wav"})) << c.name;
  }
}

TEST_F(RenderRun, OverTheTracksOwnFileAndOverAnOlderFile) {
  std::vector<uint8_t> data = Pattern(4 * 9000, 1);
  std::vector<uint8_t> track = WavBytes(44100, 2, 16, data);
  WriteFileBytes(dir / "song.wav", track);
  WriteText(dir / "out.wav", "older");
  // It renders twice. The first time it writes over an older out.wav; the second time it writes
  // over the track's own file, which must already be read whole.
  ProgramRun run = RunHeadless({"song.wav"}, "key F10\ntype out.wav\nkey Enter\nkey F10\ntype song.wav\nkey Enter\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<uint8_t> out = Out();
  // 9000 frames make 36000 data bytes: one group plus the tail group.
  ASSERT_EQ(out.size(), 44 + 2 * GroupBytes);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + 44));
  EXPECT_EQ(Out("song.wav"), out) << "the track read in full before its file was replaced";
  EXPECT_EQ(Left(), (std::vector<std::string> {"out.wav", "song.wav"}));
}

TEST_F(RenderRun, EscInTheMiddleLeavesNoFileAndTheOlderOneAsItWas) {
  WriteFileBytes(dir / "song.wav", WavBytes(44100, 2, 16, Pattern(40 * GroupBytes, 2)));
  WriteText(dir / "out.wav", "older");
  // Esc is waiting when the render starts: read after the first group.
  ProgramRun run = RunHeadless({"song.wav"}, "key F10\ntype out.wav\nkey Enter\nwait 0\nkey Esc\nshot after.png\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(dir / "out.wav"), "older");
  EXPECT_EQ(Left(), (std::vector<std::string> {"out.wav", "song.wav"}));
  Shot after = LoadShot(dir / "after.png");
  EXPECT_TRUE(ShotShowsText(after, 6, 6, Colour::White, true, "KORA ver. 1.0")) << "back in the main view";
}

TEST_F(RenderRun, AFullDiskIsReportedAndLeavesNoFile) {
  WriteFileBytes(dir / "song.wav", WavBytes(44100, 2, 16, Pattern(10 * GroupBytes, 3)));
  WriteText(dir / "out.wav", "older");
  // The limit applies only to writing. The output would be ten data groups plus a tail, so the
  // write fails after three groups.
  RunOptions full;
  full.fileSizeLimit = 3 * GroupBytes;  // the track (10 groups) is only read
  ProgramRun run = RunHeadless({"song.wav"}, "key F10\ntype out.wav\nkey Enter\nshot full.png\nkey Esc\nkey Esc\n", full);
  ASSERT_EQ(run.status, 0) << run.err;
  Shot shot = LoadShot(dir / "full.png");
  EXPECT_TRUE(ShotShowsMessageBox(shot, "File write error !!!"));
  // over the progress box, whose bar had begun
  EXPECT_TRUE(ShotShowsText(shot, 280, 204, Colour::LightGrey, true, " Progress "));
  EXPECT_TRUE(ShotShowsText(shot, 216, 256, Colour::White, true, "0"));
  // The progress bar has begun to fill under the message box.
  EXPECT_EQ(CountColour(shot, 220, 220, 225, 240, Colour::Blue), 6 * 21);
  EXPECT_EQ(ReadText(dir / "out.wav"), "older");
  EXPECT_EQ(Left(), (std::vector<std::string> {"out.wav", "song.wav"}));
}

TEST_F(RenderRun, NoNameOrNoPlaceToWrite) {
  WriteFileBytes(dir / "song.wav", WavBytes(44100, 2, 16, Pattern(4000, 4)));
  struct Case {
    const char* what;
    std::string script;
    bool message;
  } cases[] = {
      {"Esc in the name box", "key F10\ntype out.wav\nkey Esc\nshot box.png\nkey Esc\n", false},
      {"an empty name", "key F10\nkey Enter\nshot box.png\nkey Esc\n", false},
      {"a folder that does not exist", "key F10\ntype nodir/out.wav\nkey Enter\nshot box.png\nkey Esc\nkey Esc\n", true},
  };
  // Esc and an empty name write nothing and show no message. A folder that does not exist shows
  // the write error. In none of the cases is a file created.
  for (const Case& c : cases) {
    ProgramRun run = RunHeadless({"song.wav"}, c.script);
    ASSERT_EQ(run.status, 0) << c.what << run.err;
    EXPECT_EQ(ShotShowsMessageBox(LoadShot(dir / "box.png"), "File write error !!!"), c.message) << c.what;
    EXPECT_EQ(Left(), (std::vector<std::string> {"song.wav"})) << c.what;
  }
}

TEST_F(RenderRun, TheFileNameBox) {
  WriteFileBytes(dir / "song.wav", WavBytes(44100, 2, 16, Pattern(4000, 5)));
  ProgramRun run = RunHeadless({"song.wav"}, "key F10\nshot name.png\ntype x.wav\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Shot name = LoadShot(dir / "name.png");
  EXPECT_TRUE(ShotShowsText(name, 280, 144, Colour::LightGrey, true, " Filename "));
  // The two edges are checked at opposite corners, so a box drawn without its frame fails.
  EXPECT_EQ(name.At(190, 150), Colour::LightGrey) << "the box's lit edge";
  EXPECT_EQ(name.At(450, 170), Colour::DarkGrey) << "its dark edge";
  EXPECT_EQ(Left(), (std::vector<std::string> {"song.wav"}));
}

TEST_F(RenderRun, EveryEffectFromTheConfigurationAsTheEngineRendersIt) {
  // Every digital effect on in kora.gf1, with the left chain's middle band off (a band order
  // only a hand-edited file has): F10 gives what the engine gives for the same settings,
  // track and memory, rendered here in the test.
  std::vector<uint8_t> data = Pattern(2 * 70000, 6);
  WriteFileBytes(dir / "song.wav", WavBytes(22050, 1, 16, data));
  ASSERT_TRUE(EditConfig({"song.wav"}, {{"LP", "1"}, {"KA", "1"}, {"EC", "1"}, {"DL", "90"}, {"DR", "75"},
                                         {"EQ", "1"}, {"FC", "1"}, {"F1", "250"}, {"F2", "20"}, {"F3", "37"},
                                         {"Q1", "150,12,9,1"}, {"Q2", "1000,20,-6,0"}, {"Q3", "6000,15,4,2"},
                                         {"Q4", "80,10,6,3"}, {"Q5", "900,20,-3,1"}, {"Q6", "9000,10,0,4"},
                                         {"E1", "60,90"}, {"E2", "30,200"}, {"E3", "20,3000"}, {"E4", "50,120"},
                                         {"E5", "40,250"}, {"E6", "10,0"}}));
  ProgramRun run = RunHeadless({"song.wav"}, RenderScript);
  ASSERT_EQ(run.status, 0) << run.err;

  // This global state is set before the configuration is loaded and the engine is built, so the
  // reference render in the test uses the same memory as the program.
  DelayBufferCount = MaxDelayBuffers;
  // This fills Settings from the file the edited run left behind, so the reference engine sees the
  // program's exact settings.
  LoadConfigFile(dir / "kora.gf1");
  OwnedEngineMemory memory;
  EffectsEngine engine(Settings, memory.Memory());
  // The steps run in the order the engine needs: the flanger table, then the source, then the band
  // design, and only then the render.
  engine.BuildFlangerTable();
  DosFile track;
  ASSERT_TRUE(track.Open(dir / "song.wav"));
  ASSERT_EQ(CheckWavHeader(track), WavKind::Mono16);
  engine.SetSource(TrackSource {&track, WavKind::Mono16, 22050});
  engine.DesignAllBands();
  std::vector<int16_t> buffer(RenderBufferSamples);
  // The progress callback answers true for every value, so this render runs to its end and must
  // report Done.
  ASSERT_EQ(RenderToWav(engine, wavHeaderCopy, dir / "expected.wav", [](int) { return true; }, buffer.data(), false),
            RenderStatus::Done);
  std::vector<uint8_t> out = Out();
  // 70000 mono frames become 280000 stereo bytes, about 8.5 blocks. These round up to three
  // groups, and the tail group makes four.
  EXPECT_EQ(out.size(), 44 + 4 * GroupBytes) << "70000 mono frames: 8.5 blocks of data, then the tail";
  EXPECT_EQ(out, Out("expected.wav"));
  std::vector<uint8_t> plain = AsStereo16(data, 1, 16);
  // Without this check, a render that ignored the configuration could still match a reference
  // built the same wrong way.
  EXPECT_FALSE(std::equal(plain.begin(), plain.end(), out.begin() + 44)) << "the effects changed the sound";
}
