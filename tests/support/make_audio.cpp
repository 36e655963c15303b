// make_audio IN.wav OUT KIND: writes the samples of a 16-bit WAV file into another format
// with libsndfile, as the tests' fixtures of the formats a track may come in.
//   KIND: flac ogg opus mp3 aiff aifc caf w64 wav24 wav32 float double wavex24 mono5ch
// "mono5ch" repeats each mono sample in five channels of a 16-bit WAV file.
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Kind {
  const char* name;
  int format;
};

constexpr Kind Kinds[] = {
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
    {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    {"wav32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
    {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
    {"wavex24", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24},
    {"mono5ch", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "make_audio: %s: %s\n", what.c_str(), sf_strerror(nullptr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_audio IN.wav OUT KIND\n");
    return 2;
  }
  const Kind* kind = nullptr;
  for (const Kind& k : Kinds) {
    if (std::strcmp(k.name, argv[3]) == 0) kind = &k;
  }
  if (!kind) return Fail(std::string("unknown kind ") + argv[3]);
  SF_INFO in {};
  SNDFILE* source = sf_open(argv[1], SFM_READ, &in);
  if (!source) return Fail(argv[1]);
  const bool fiveChannels = std::strcmp(argv[3], "mono5ch") == 0;
  SF_INFO out {};
  out.samplerate = in.samplerate;
  out.channels = fiveChannels ? 5 : in.channels;
  out.format = kind->format;
  SNDFILE* target = sf_open(argv[2], SFM_WRITE, &out);
  if (!target) return Fail(argv[2]);
  // Integer samples pass through unchanged; float ones are the 16-bit values over 32768.
  const int sub = kind->format & SF_FORMAT_SUBMASK;
  const bool floating = sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE || sub == SF_FORMAT_VORBIS ||
                        sub == SF_FORMAT_OPUS || sub == SF_FORMAT_MPEG_LAYER_III;
  const int channels = out.channels;
  std::vector<int> frames(4096 * static_cast<size_t>(in.channels));
  std::vector<int> wide(4096 * static_cast<size_t>(channels));
  std::vector<float> real(4096 * static_cast<size_t>(channels));
  for (sf_count_t got; (got = sf_readf_int(source, frames.data(), 4096)) > 0;) {
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < channels; ++c) wide[i * channels + c] = frames[i * in.channels + (fiveChannels ? 0 : c)];
    }
    if (floating) {
      for (sf_count_t i = 0; i < got * channels; ++i) real[i] = static_cast<float>(wide[i] >> 16) / 32768.0f;
      sf_writef_float(target, real.data(), got);
    } else {
      sf_writef_int(target, wide.data(), got);
    }
  }
  sf_close(source);
  return sf_close(target) == 0 ? 0 : Fail(argv[2]);
}
