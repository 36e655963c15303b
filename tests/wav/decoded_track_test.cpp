// Tracks read through the decoding view against libsndfile's own single stream of the same
// file: whatever the view decodes ahead and on how many threads, a reader going straight on
// (or jumping, then going on) sees exactly the frames one handle decodes from the start, and
// nothing after the point where that handle stops.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/files.h"
#include "support/support.h"
#include "wav/decoded_track.h"
#include "wav/wav_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sine sweep, the right channel a fifth above the left: different in every block.
std::vector<int16_t> Sweep(int rate, int channels, double seconds) {
  std::vector<int16_t> samples;
  const auto frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      samples.push_back(static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * 100 * (c ? 1.5 : 1.0) * (t + 0.4 * t * t)))));
    }
  }
  return samples;
}

// The samples written by libsndfile in the format given.
Bytes Encode(const std::string& path, int format, int rate, int channels, const std::vector<int16_t>& samples) {
  SF_INFO info {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(out, nullptr) << sf_strerror(nullptr);
  if (!out) return {};
  sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(out);
  return ReadFileBytes(path);
}

// What one libsndfile handle decodes from the start, going on until it stops, asked for a
// small block and then for whole ones of 32768 frames, as the view's single stream asks
// (on damaged data libsndfile's output depends on the steps): the sample bytes the view
// must show. Samples of 16 bits come as they are; others are rounded to the nearest
// 16-bit value.
Bytes SingleStream(const std::string& path) {
  SF_INFO info {};
  SNDFILE* in = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(in, nullptr) << sf_strerror(nullptr);
  if (!in) return {};
  const bool pcm16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  std::vector<double> block(32768 * static_cast<size_t>(info.channels));
  std::vector<int16_t> shorts(block.size());
  Bytes bytes;
  for (sf_count_t got, step = 4096; (got = pcm16 ? sf_readf_short(in, shorts.data(), step) : sf_readf_double(in, block.data(), step)) > 0;
       step = 32768) {
    for (sf_count_t i = 0; !pcm16 && i < got * info.channels; ++i) {
      shorts[i] = static_cast<int16_t>(std::clamp(std::floor(block[i] * 32768.0 + 0.5), -32768.0, 32767.0));
    }
    const auto* b = reinterpret_cast<const uint8_t*>(shorts.data());
    bytes.insert(bytes.end(), b, b + got * info.channels * 2);
    if (got < step) break;
  }
  sf_close(in);
  return bytes;
}

// The view's samples from byte offset from on, read as a player reads them: in pieces of an
// odd size, until the view gives no more.
Bytes ReadOn(DosFile& file, uint64_t from) {
  Bytes bytes, piece(10001);
  file.Seek(WavHeaderBytes + from);
  for (size_t got; (got = file.Read(piece.data(), piece.size())) > 0;) bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
  return bytes;
}

class DecodedTrack : public ::testing::Test {
 protected:
  TempDir dir;
};

}  // namespace

// FLAC files many blocks long, whole, cut short in the middle of a later block, or with
// garbage here or there, and an Ogg Vorbis one (a single stream): read from the start the
// view shows the single stream's frames and ends where it ends; so does an undamaged FLAC
// file (whose seeks are frame-exact) after a jump into the middle, read to its end, and
// one back.
TEST_F(DecodedTrack, ReadStraightOnShowsTheSingleStream) {
  const std::vector<int16_t> stereo = Sweep(44100, 2, 10.0), mono = Sweep(22050, 1, 12.0);
  const Bytes flac = Encode(dir / "stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, stereo);
  const Bytes monoFlac = Encode(dir / "mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, mono);
  struct Case {
    std::string what;
    Bytes file;
    bool jumpsToo = true;  // the file reads the same after a jump (sought frame-exact, undamaged)
  };
  std::vector<Case> cases = {
      {"stereo FLAC", flac},
      {"mono FLAC", monoFlac},
      {"FLAC cut at 55 %", Bytes(flac.begin(), flac.begin() + static_cast<long>(flac.size() * 55 / 100))},
      {"FLAC cut at 90 %", Bytes(flac.begin(), flac.begin() + static_cast<long>(flac.size() * 90 / 100))},
      {"Ogg Vorbis", Encode(dir / "stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, Sweep(44100, 2, 4.0)), false},
  };
  // Garbage here and there: libFLAC stops at some, decodes over others.
  for (int percent = 16; percent < 100; percent += 5) {
    Bytes garbled = flac;
    const size_t from = flac.size() * percent / 100;
    for (size_t i = from; i < from + 50; ++i) garbled[i] = static_cast<uint8_t>(i * 131 + 7);
    cases.push_back({"FLAC with garbage at " + std::to_string(percent) + " %", garbled, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "track";
    WriteFileBytes(path, c.file);
    const Bytes want = SingleStream(path);
    ASSERT_GT(want.size(), 2u * 32768 * 2) << "several blocks of good data";
    for (bool jumpFirst : {false, true}) {
      if (jumpFirst && !c.jumpsToo) continue;
      SCOPED_TRACE(jumpFirst ? "after jumps" : "from the start");
      DosFile file;
      ASSERT_TRUE(file.Open(path));
      ASSERT_TRUE(ShowDecoded(file));
      if (jumpFirst) {
        const uint64_t middle = want.size() / 2 / 4 * 4;
        const Bytes tail = ReadOn(file, middle);
        EXPECT_TRUE(tail == Bytes(want.begin() + static_cast<long>(middle), want.end())) << "from the middle on";
      }
      const Bytes got = ReadOn(file, 0);
      EXPECT_EQ(got.size(), want.size());
      EXPECT_TRUE(got == want);
      file.Close();
    }
  }
}

// Views closed while their workers decode: straight after the first read, and in the middle
// of the track, one at a time and many open together as a list opens them. Each close
// returns (the test would hang otherwise) and leaves nothing running.
TEST_F(DecodedTrack, ClosingWhileTheWorkersDecode) {
  const std::string path = dir / "long.flac";
  Encode(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, Sweep(44100, 2, 20.0));
  std::vector<uint8_t> piece(7056);
  for (int round = 0; round < 20; ++round) {
    DosFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(ShowDecoded(file));
    file.Seek(WavHeaderBytes + (round % 2 ? file.Size() / 2 / 4 * 4 : 0));
    for (int reads = 0; reads <= round; ++reads) ASSERT_EQ(file.Read(piece.data(), piece.size()), piece.size());
    file.Close();
  }
  std::vector<std::unique_ptr<DosFile>> list;
  for (int i = 0; i < 12; ++i) {
    list.push_back(std::make_unique<DosFile>());
    ASSERT_TRUE(list.back()->Open(path));
    ASSERT_TRUE(ShowDecoded(*list.back()));
    list.back()->Seek(WavHeaderBytes);
    ASSERT_EQ(list.back()->Read(piece.data(), piece.size()), piece.size());
  }
  list.clear();
}
