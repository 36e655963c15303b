/*
 * Writes the card's output frames to a WAV file through a ReplacingFile. Open writes a header
 * carrying only the fixed 16-bit stereo format. TakeFrames appends each batch as it lies in memory
 * until the data limit is reached. Finish writes the final header and commits the file. Any
 * failure prints a line to stderr, aborts the file and leaves the capture closed, so later calls
 * do nothing.
 */
#include "wav/wav_capture.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/runtime.h"
#include "wav/wav_header.h"

static_assert(std::endian::native == std::endian::little, "frames are written as they lie in memory");

namespace {

// A WAV file cannot be longer; a longer capture keeps its first 6.7 hours.
constexpr uint64_t MaxDataBytes = MaxWavFileBytes - WavHeaderBytes;

WavHeader CaptureHeader() {
  WavHeader header;
  std::memcpy(&header.bytes[0], "RIFF", 4);
  std::memcpy(&header.bytes[8], "WAVEfmt ", 8);
  header.Set32(16, 16);  // fmt chunk size
  header.Set16(20, 1);   // PCM
  header.SetSampleRate(OutputRateHz);
  header.SetStereo16();
  std::memcpy(&header.bytes[36], "data", 4);
  return header;
}

}  // namespace

bool WavCapture::Open(const std::string& fileName) {
  name = fileName;
  WavHeader header = CaptureHeader();
  open = file.Create(name) && file.Write(header.bytes.data(), WavHeaderBytes);
  if (!open) Fail("Cannot create");
  return open;
}

void WavCapture::TakeFrames(const int16_t* frames, int count) {
  if (!open) return;
  size_t bytes = static_cast<size_t>(count) * 4;
  // Bytes already written, less the header, are checked against the limit. A batch that would pass
  // the limit is dropped whole, not cut.
  if (file.Written() - WavHeaderBytes + bytes > MaxDataBytes) return;  // full: later frames are dropped
  if (!file.Write(frames, bytes)) Fail("Cannot write");
}

void WavCapture::Finish() {
  if (!open) return;
  if (!WriteFinalWavHeader(file, CaptureHeader()) || !file.Commit()) {
    Fail("Cannot write");
    return;
  }
  open = false;
}

void WavCapture::Fail(const char* what) {
  std::fprintf(stderr, "%s the capture file %s: %s\n", what, name.c_str(), std::strerror(errno));
  file.Abort();
  open = false;
}

FrameSink* OpenCaptureOfHostOptions() {
  // One capture serves the whole program and lives until exit, so the returned pointer stays
  // valid.
  static WavCapture capture;
  if (hostOptions.capture.empty() || !capture.Open(hostOptions.capture)) return nullptr;
  return &capture;
}
