// The files people have, as a user meets them: WAV files of other chunk layouts and the
// formats the decoder reads, each set against the plain 16-bit WAV file it was made from.
// The view, the peak search, the help box, the list editor, playback with a seek, and
// --render must give the same screens, sound and bytes; lossy formats must open at their
// length and play. Every fixture is made here: the layouts byte by byte, the formats by
// libsndfile (make_audio).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#include "support/kora_session.h"
#include "support/shot_check.h"
#include "support/wav_files.h"
#include "host/files.h"
#include "ui/colours.h"
#include "host/charset.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// A sine sweep rising from 100 Hz, the right channel a fifth above the left: a sustained
// signal that changes all through the track.
Bytes SweepData(uint32_t rate, uint16_t channels, uint16_t bits, double seconds) {
  Bytes data;
  const auto frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      double f = 100.0 * (c ? 1.5 : 1.0);
      double x = 0.7 * std::sin(2 * M_PI * f * (t + 0.4 * t * t));
      if (bits == 16) {
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767))));
      } else {
        data.push_back(static_cast<uint8_t>(128 + std::lround(x * 127)));
      }
    }
  }
  return data;
}

Bytes Chunk(const char* id, const Bytes& body, uint32_t declared = UINT32_MAX) {
  Bytes b(id, id + 4);
  Put32(b, declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);  // the pad byte of an odd chunk
  return b;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b = {'R', 'I', 'F', 'F'};
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

struct Format {
  uint32_t rate;
  uint16_t channels, bits;
};

// The "fmt " chunk's body: 16 bytes, 18 (with an empty extension) or the 40 of the
// extensible format with the PCM sub-format.
Bytes FmtBody(const Format& f, int size) {
  Bytes b;
  Put16(b, size == 40 ? 0xFFFE : 1);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * f.channels * f.bits / 8);
  Put16(b, static_cast<uint16_t>(f.channels * f.bits / 8));
  Put16(b, f.bits);
  if (size >= 18) Put16(b, size == 40 ? 22 : 0);
  if (size == 40) {
    Put16(b, f.bits);
    Put32(b, f.channels == 1 ? 4 : 3);  // front centre, or front left and right
    const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), pcm, pcm + 16);
  }
  return b;
}

Bytes Info() { return {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 14, 0, 0, 0, 'L', 'a', 'v', 'f', '5', '8', '.', '7', '6', '.', '1', '0', '0', 0}; }

// 16-bit samples of a WAV file's data.
std::vector<int16_t> Samples(const Bytes& wav) {
  std::vector<int16_t> s;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) s.push_back(static_cast<int16_t>(wav[at] | wav[at + 1] << 8));
  return s;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

int Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int {s[i]}));
  return peak;
}

// What a run of kora shows and writes for one file: the main view, the peak search, the
// help box and the list editor as screenshots, the card's sound while playing with a seek,
// and the file --render writes.
struct Seen {
  std::map<std::string, Shot> shots;
  Bytes played, rendered;
};

const char* const ShotNames[] = {"main", "peak", "help", "list"};

class TrackFormats : public ::testing::Test, public KoraSession {
 protected:
  // Runs kora on the file. Every file is named "song", whatever its format (kora knows a
  // file by its content), so that the title bars match.
  Seen See(const Bytes& file) {
    const std::string name = "song";
    Seen seen;
    WriteFileBytes(dir / name, file);
    ProgramRun run = RunCaptured({name}, "shot main.png\nkey F4\nshot peak.png\nkey F1\nshot help.png\n"
                                         "key Esc\nkey Alt-P\nshot list.png\nkey Esc\nkey Enter\nwait 300\n"
                                         "key Right\nwait 2500\nkey Esc\nwait 1500\nkey Esc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timedOut);
    for (const char* shot : ShotNames) {
      seen.shots[shot] = LoadShot(dir / (std::string(shot) + ".png"));
      EXPECT_TRUE(seen.shots[shot].loaded) << shot;
      fs::remove(dir / (std::string(shot) + ".png"));
    }
    seen.played = ReadFileBytes(dir / "out.wav");
    ProgramRun render = RunAsIs({"--render=rendered.wav", name});
    EXPECT_EQ(render.status, 0) << render.err;
    seen.rendered = ReadFileBytes(dir / "rendered.wav");
    fs::remove(dir / name);
    return seen;
  }

  void ExpectSame(const Seen& a, const Seen& b) {
    for (const char* shot : ShotNames) EXPECT_TRUE(a.shots.at(shot).colour == b.shots.at(shot).colour) << shot << " screen";
    EXPECT_TRUE(a.played == b.played) << "the sound played";
    EXPECT_TRUE(a.rendered == b.rendered) << "the rendered file";
  }

  // The source as another format, written by libsndfile.
  Bytes Convert(const Bytes& wav, const std::string& kind) {
    WriteFileBytes(dir / "source.wav", wav);
    ProgramRun run = RunProgram(BinDir() + "/make_audio", {dir / "source.wav", dir / "converted", kind}, capture.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    fs::remove(dir / "source.wav");
    Bytes converted = ReadFileBytes(dir / "converted");
    fs::remove(dir / "converted");
    return converted;
  }
};

}  // namespace

// Each layout a WAV file is found in, against the one-chunk file of the same samples: the
// screens, the sound and the render match byte for byte.
TEST_F(TrackFormats, ChunkLayoutsMatchTheirOneChunkTwins) {
  const Format stereo {44100, 2, 16}, mono8 {22050, 1, 8}, mono16 {11025, 1, 16};
  struct Layout {
    const char* what;
    Format format;
    std::function<Bytes(const Format&, const Bytes& data)> make;
  };
  const Layout layouts[] = {
      {"LIST between fmt and data", stereo,
       [](const Format& f, const Bytes& d) { return Riff({Chunk("fmt ", FmtBody(f, 16)), Chunk("LIST", Info()), Chunk("data", d)}); }},
      {"18-byte fmt and fact", stereo,
       [](const Format& f, const Bytes& d) {
         return Riff({Chunk("fmt ", FmtBody(f, 18)), Chunk("fact", {0x10, 0x58, 0x01, 0}), Chunk("data", d)});
       }},
      {"bext before fmt", stereo,
       [](const Format& f, const Bytes& d) { return Riff({Chunk("bext", Bytes(602, 0x20)), Chunk("fmt ", FmtBody(f, 16)), Chunk("data", d)}); }},
      {"JUNK first, LIST after the data", stereo,
       [](const Format& f, const Bytes& d) {
         return Riff({Chunk("JUNK", Bytes(28)), Chunk("fmt ", FmtBody(f, 16)), Chunk("data", d), Chunk("LIST", Info())});
       }},
      {"odd-sized chunk, padded", stereo,
       [](const Format& f, const Bytes& d) { return Riff({Chunk("fmt ", FmtBody(f, 16)), Chunk("odd ", {1, 2, 3}), Chunk("data", d)}); }},
      {"40-byte extensible PCM", stereo,
       [](const Format& f, const Bytes& d) { return Riff({Chunk("fmt ", FmtBody(f, 40)), Chunk("data", d)}); }},
      {"data chunk promising more than the file holds", stereo,
       [](const Format& f, const Bytes& d) {
         return Riff({Chunk("fmt ", FmtBody(f, 18)), Chunk("data", d, static_cast<uint32_t>(d.size() + 100000))});
       }},
      {"8-bit mono with LIST", mono8,
       [](const Format& f, const Bytes& d) { return Riff({Chunk("fmt ", FmtBody(f, 16)), Chunk("LIST", Info()), Chunk("data", d)}); }},
      {"16-bit mono, extensible, odd chunk", mono16,
       [](const Format& f, const Bytes& d) {
         return Riff({Chunk("fmt ", FmtBody(f, 40)), Chunk("odd ", {9}), Chunk("data", d)});
       }},
  };
  std::map<std::tuple<uint32_t, uint16_t, uint16_t>, Seen> twins;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const Format& f = layout.format;
    const Bytes data = SweepData(f.rate, f.channels, f.bits, 1.5);
    auto key = std::make_tuple(f.rate, f.channels, f.bits);
    if (!twins.count(key)) {
      twins[key] = See(WavBytes(f.rate, f.channels, f.bits, data));
      if (f.rate == 44100) {
        EXPECT_GT(Rms(Samples(twins[key].played), 0, SIZE_MAX), 1000) << "the twin plays";
      }
    }
    ExpectSame(See(layout.make(f, data)), twins[key]);
  }
}

// Each format libsndfile writes, made from a 16-bit WAV file: lossless ones give that file's
// screens, sound and render byte for byte; lossy ones open at its length (within their
// codec's padding) and play it.
TEST_F(TrackFormats, EachFormatAgainstTheWavItWasMadeFrom) {
  const Bytes stereo = WavBytes(44100, 2, 16, SweepData(44100, 2, 16, 2.0));
  const Bytes mono = WavBytes(22050, 1, 16, SweepData(22050, 1, 16, 2.0));
  const Bytes stereo48 = WavBytes(48000, 2, 16, SweepData(48000, 2, 16, 2.0));
  std::map<const Bytes*, Seen> twins;
  auto twin = [&](const Bytes& wav) -> const Seen& {
    if (!twins.count(&wav)) twins[&wav] = See(wav);
    return twins[&wav];
  };
  struct Case {
    const char* kind;
    const Bytes& source;
    bool lossless;
  };
  const Case cases[] = {
      {"flac", stereo, true},  {"flac", mono, true},    {"aiff", stereo, true},   {"aifc", stereo, true},
      {"caf", stereo, true},   {"w64", stereo, true},   {"wav24", stereo, true},  {"wav32", mono, true},
      {"float", stereo, true}, {"double", mono, true},  {"wavex24", stereo, true}, {"ogg", stereo, false},
      {"mp3", stereo, false},  {"opus", stereo48, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (&c.source == &mono ? " mono" : ""));
    const Seen& wav = twin(c.source);
    Seen seen = See(Convert(c.source, c.kind));
    if (c.lossless) {
      ExpectSame(seen, wav);
      continue;
    }
    // Lossy: the track's time is the source's within the codec's padding (a few hundredths),
    // the render (whose size counts whole groups of blocks) as long, and the same loudness
    // all through, with no burst.
    bool timeShown = false;
    for (int hundredths = 197; hundredths <= 203; ++hundredths) {
      char time[16];
      std::snprintf(time, sizeof time, "00:%02d.%02d", hundredths / 100, hundredths % 100);
      timeShown = timeShown || ShotShowsText(seen.shots.at("main"), 560, 72, Colour::White, true, time);
    }
    EXPECT_TRUE(timeShown) << "a track time of 2 s within 0.03 s";
    EXPECT_GT(Rms(Samples(seen.played), 0, SIZE_MAX), 1000) << "it plays";
    std::vector<int16_t> got = Samples(seen.rendered), want = Samples(wav.rendered);
    EXPECT_EQ(got.size(), want.size());
    const size_t step = want.size() / 8;
    for (size_t from = 0; from + step <= want.size(); from += step) {
      double expected = Rms(want, from, from + step);
      EXPECT_NEAR(Rms(got, from, from + step), expected, 0.1 * expected + 50) << "at sample " << from;
      EXPECT_LE(Peak(got, from, from + step), Peak(want, from, from + step) * 1.2 + 200) << "at sample " << from;
    }
  }
}

// A FLAC and an MP3 file cut short, and each with a stretch of garbage in the middle: they
// open, play and render without a hang, end where their good data ends, and never sound
// louder than the track.
TEST_F(TrackFormats, CutShortOrCorruptFilesEndWhereTheGoodDataEnds) {
  const Bytes wav = WavBytes(44100, 2, 16, SweepData(44100, 2, 16, 3.0));
  const Seen whole = See(wav);
  const std::vector<int16_t> want = Samples(whole.rendered);
  const int loudest = Peak(want, 0, want.size());
  for (const char* kind : {"flac", "mp3"}) {
    const Bytes encoded = Convert(wav, kind);
    Bytes cut(encoded.begin(), encoded.begin() + static_cast<long>(encoded.size() * 6 / 10));
    Bytes corrupt = encoded;
    for (size_t i = encoded.size() / 2; i < encoded.size() / 2 + 2000; ++i) corrupt[i] = static_cast<uint8_t>(i * 131 + 7);
    for (const auto& [what, file] : {std::pair {"cut short", cut}, std::pair {"corrupt", corrupt}}) {
      SCOPED_TRACE(std::string(kind) + " " + what);
      Seen seen = See(file);
      std::vector<int16_t> got = Samples(seen.rendered);
      EXPECT_LE(Peak(got, 0, got.size()), loudest * 1.2) << "no burst";
      // The first quarter is the track's (exactly for FLAC), the last 30 % silence.
      const size_t good = want.size() / 4, gone = want.size() * 7 / 10;
      if (std::string(kind) == "flac") {
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<long>(good), got.begin()));
      } else {
        EXPECT_NEAR(Rms(got, 0, good), Rms(want, 0, good), 0.1 * Rms(want, 0, good));
      }
      EXPECT_EQ(Peak(got, gone, got.size()), 0);
    }
  }
}

// Files no reader accepts keep their message: a text file named like a FLAC file, a WAV
// file of a format tag no one knows.
TEST_F(TrackFormats, FilesNoReaderAcceptsAreNotRecognized) {
  WriteText(dir / "song.flac", std::string(400, 'x') + "\nnot music at all\n");
  WriteFileBytes(dir / "unknown.wav", WithFormatTag(WavBytes(44100, 2, 24, Bytes(1764, 0x10)), UnknownFormatTag));
  for (const char* name : {"song.flac", "unknown.wav"}) {
    SCOPED_TRACE(name);
    ProgramRun run = RunHeadless({name}, "shot box.png\nkey Esc\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(ShotShowsMessageBox(LoadShot(dir / "box.png"), "File not recognized !!!"));
    ProgramRun render = RunAsIs({"--render=out.wav", name});
    EXPECT_EQ(render.status, 1);
    EXPECT_NE(render.err.find(std::string(name) + ": File not recognized !!!"), std::string::npos) << render.err;
  }
}

// The list editor's browser lists the audio files by their extensions, directories first;
// F3 adds those of them that open, in name order.
TEST_F(TrackFormats, BrowserAndF3ListTheAudioFiles) {
  const Bytes wav = WavBytes(22050, 1, 16, SweepData(22050, 1, 16, 1.0));
  WriteFileBytes(dir / "song.wav", wav);
  fs::create_directory(dir / "music");
  const std::pair<const char*, const char*> files[] = {
      {"a.flac", "flac"}, {"b.mp3", "mp3"}, {"c.ogg", "ogg"}, {"e.aiff", "aiff"}, {"g.W64", "w64"}, {"h.caf", "caf"}};
  for (const auto& [name, kind] : files) WriteFileBytes(dir / ("music/" + std::string(name)), Convert(wav, kind));
  WriteFileBytes(dir / "music/d.wav", Riff({Chunk("fmt ", FmtBody({22050, 1, 16}, 18)), Chunk("LIST", Info()),
                                            Chunk("data", Bytes(wav.begin() + 44, wav.end()))}));
  WriteText(dir / "music/fake.flac", "not music");
  WriteText(dir / "music/notes.txt", "not a track");
  const std::string music = fs::canonical(dir / "music").string();
  ProgramRun run = RunHeadless({"song.wav"}, "key Alt-P\nkey Ins\nkey Down\nkey Enter\nshot " + (dir / "browser.png") +
                                                 "\nkey End\nkey Enter\nkey F3\ntype music\nkey Enter\n"
                                                 "key Shift-F2\ntype all.lst\nkey Enter\nkey Esc\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Below "..", the files by name, at the rows' places.
  const std::vector<std::string> listed = {"a.flac", "b.mp3", "c.ogg", "d.wav", "e.aiff", "fake.flac", "g.W64", "h.caf"};
  Shot browser = LoadShot(dir / "browser.png");
  for (size_t k = 0; k < listed.size(); ++k) {
    EXPECT_TRUE(ShotShowsText(browser, 280, 194 + 16 * static_cast<int>(k), Colour::LightGrey, true, ScreenText(listed[k])))
        << "row " << k + 1 << ": " << listed[k];
  }
  EXPECT_EQ(CountColour(browser, 274, 194 + 16 * 8, 378, 194 + 16 * 8 + 9, Colour::LightGrey), 0) << "nothing more";
  std::string expected = "song.wav  \r\n" + music + "/h.caf  \r\n";
  for (const char* name : {"a.flac", "b.mp3", "c.ogg", "d.wav", "e.aiff", "g.W64", "h.caf"}) {
    expected += std::string("music\\") + name + "  music\\" + name + "\r\n";
  }
  EXPECT_EQ(ReadText(dir / "all.lst"), expected);
}

// Twine joins the data chunks of WAV files of any layout, as it joins their one-chunk
// twins, and refuses files of other formats.
TEST_F(TrackFormats, TwineJoinsDataChunksAndRefusesOtherFormats) {
  const Format f {44100, 2, 16};
  const Bytes a = SweepData(44100, 2, 16, 0.5), b = SweepData(44100, 2, 16, 0.3);
  WriteFileBytes(dir / "a.wav", WavBytes(44100, 2, 16, a));
  WriteFileBytes(dir / "b.wav", WavBytes(44100, 2, 16, b));
  WriteFileBytes(dir / "a_list.wav", Riff({Chunk("fmt ", FmtBody(f, 18)), Chunk("LIST", Info()), Chunk("data", a)}));
  WriteFileBytes(dir / "b_ext.wav", Riff({Chunk("JUNK", Bytes(28)), Chunk("fmt ", FmtBody(f, 40)), Chunk("data", b),
                                          Chunk("LIST", Info())}));
  WriteFileBytes(dir / "b.flac", Convert(WavBytes(44100, 2, 16, b), "flac"));
  WriteFileBytes(dir / "b_float.wav", Convert(WavBytes(44100, 2, 16, b), "float"));
  auto twine = [&](const std::string& first, const std::string& second, const std::string& out) {
    return RunProgram(BinDir() + "/twine", {dir / first, dir / second, dir / out}, capture.Path());
  };
  ASSERT_EQ(twine("a.wav", "b.wav", "plain.wav").status, 0);
  ASSERT_EQ(twine("a_list.wav", "b_ext.wav", "chunked.wav").status, 0);
  EXPECT_TRUE(ReadFileBytes(dir / "chunked.wav") == ReadFileBytes(dir / "plain.wav"));
  for (const char* other : {"b.flac", "b_float.wav"}) {
    SCOPED_TRACE(other);
    ProgramRun run = twine("a.wav", other, "refused.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Open source file error !!!"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "refused.wav"));
  }
}
