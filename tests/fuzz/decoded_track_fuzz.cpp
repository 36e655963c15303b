// Any file as a track through the full check, the decoder included: an accepted file reads
// as a plain WAV file of its kind, its blocks read anywhere (the view's start, middle and
// end, and back again, as seeking while playing does) without reading past the size it
// shows, and a read at or past its end gives nothing.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/files.h"
#include "wav/track_file.h"
#include "wav/wav_chunks.h"
#include "wav/wav_header.h"

// libsndfile 1.2.0 leaves the Vorbis decoder's header memory behind when a damaged Ogg file
// fails to open (vorbis_info_init without its clear); the codec libraries' leaks are theirs,
// not the track's, and would stop every run at the first damaged Ogg file.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsndfile.so\nleak:libvorbis.so\nleak:libogg.so\nleak:libFLAC.so\nleak:libopus.so\nleak:libmpg123.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteScratch("track", data, size);
  DosFile file;
  Require(file.Open(path), "a regular file opens");
  WavKind kind = CheckTrackFile(file);
  Require(kind <= WavKind::ReadError, "a known kind");
  if (kind > WavKind::Mono8) return 0;
  Require(wavInfo.rate >= MinSampleRate, "an accepted rate can be divided by");
  Require(file.Position() == WavHeaderBytes, "the samples are next");
  if (!file.HasView()) return 0;  // the one-chunk layout, read as it always was
  Require(IsOneChunkHeader(wavHeaderCopy), "a view shows the one-chunk layout");
  const uint64_t end = file.Size();
  Require(end == WavHeaderBytes + uint64_t {wavInfo.dataSize}, "the view's size is its header's");
  std::vector<uint8_t> block(StereoBlockBytes * 3);
  for (uint64_t at : {uint64_t {WavHeaderBytes}, end / 2, end - std::min<uint64_t>(end, 7), uint64_t {WavHeaderBytes} + 3,
                      end / 3, end, end + 1000}) {
    file.Seek(at);
    size_t got = file.Read(block.data(), block.size());
    Require(got <= block.size() && (at >= end ? got == 0 : at + got <= end), "reads stay inside the view");
  }
  return 0;
}
