// Any two files joined: the output is the first file whole, then the second after its
// header, with the two size fields set from the result; a WAV file of other chunks counts
// as the one-chunk file it reads as. The first two input bytes say where the first file
// ends. A first file without a whole header is the run time's stop, and a file of another
// format Twine's refusal, both of which end the process, so those inputs are left out.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "joiner/join.h"
#include "wav/wav_chunks.h"

namespace {

std::vector<uint8_t> ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What Twine reads of an input: a WAV file of other chunks as its one-chunk view. False
// for an input Twine refuses.
bool AsJoined(const std::string& path, std::vector<uint8_t>& bytes) {
  DosFile file;
  if (!file.Open(path)) return false;
  WavLayout layout;
  bool chunked = WalkChunkedWav(file, layout);
  if (chunked ? layout.formatTag != PcmFormatTag : IsOtherAudioFormat(file)) return false;
  if (!chunked) return true;
  ShowDataChunk(file, layout);
  bytes.resize(static_cast<size_t>(file.Size()));
  return file.Read(bytes.data(), bytes.size()) == bytes.size();
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {  // the running percentage goes nowhere
    int null = open("/dev/null", O_WRONLY);
    return null >= 0 && dup2(null, 1) == 1;
  }();
  (void)quiet;
  if (size < 2) return -1;
  size_t split = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (size - 1);
  const uint8_t* first = data + 2;
  const uint8_t* second = first + split;
  size_t secondSize = size - 2 - split;
  if (split < 44) return -1;
  std::string a = WriteScratch("a.wav", first, split);
  std::string b = WriteScratch("b.wav", second, secondSize);
  std::vector<uint8_t> firstBytes(first, first + split), secondBytes(second, second + secondSize);
  if (!AsJoined(a, firstBytes) || !AsJoined(b, secondBytes)) return -1;
  if (firstBytes.size() < 44) return -1;
  first = firstBytes.data();
  split = firstBytes.size();
  second = secondBytes.data();
  secondSize = secondBytes.size();
  std::string out = ScratchDir() + "/out.wav";
  JoinWavFiles(a, b, out);

  std::vector<uint8_t> joined = ReadBack(out);
  size_t expected = split + (secondSize > 44 ? secondSize - 44 : 0);
  Require(joined.size() == expected, "the output's size");
  Require(Get32(joined, 4) == expected - 8 && Get32(joined, 40) == expected - 44, "the size fields");
  for (size_t i = 0; i < split; ++i) {
    if ((i >= 4 && i < 8) || (i >= 40 && i < 44)) continue;
    Require(joined[i] == first[i], "the first file whole");
  }
  for (size_t i = 44; i < secondSize; ++i) Require(joined[split + i - 44] == second[i], "the second file's data");
  return 0;
}
