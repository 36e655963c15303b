/*
 * Reads, sorts and finalises the 44-byte header. CheckWavHeader reads a file's first 44 bytes,
 * keeps them as read, and leaves the kind to ClassifyWavHeader, which judges from tags, rate, bits
 * and channels alone. WriteFinalWavHeader patches the two size fields once a writer knows the
 * final length.
 */
#include "wav/wav_header.h"

#include <cstring>

#include "host/files.h"

WavInfo wavInfo;
WavHeader wavHeaderCopy;

WavKind ClassifyWavHeader(const WavHeader& header) {
  // Only these three tags are compared; the format tag and the "data" tag at 36 are not looked at
  // here.
  if (std::memcmp(&header.bytes[0], "RIFF", 4) != 0 || std::memcmp(&header.bytes[8], "WAVE", 4) != 0 ||
      std::memcmp(&header.bytes[12], "fmt ", 4) != 0) {
    return WavKind::NotRecognized;
  }
  if (header.SampleRate() < MinSampleRate) return WavKind::NotRecognized;
  uint16_t bits = header.BitsPerSample();
  uint16_t channels = header.Channels();
  if (bits == 16 && channels == 2) return WavKind::Stereo16;
  if (bits == 16 && channels == 1) return WavKind::Mono16;
  if (bits == 8 && channels == 2) return WavKind::Stereo8;
  if (bits == 8 && channels == 1) return WavKind::Mono8;
  return WavKind::NotRecognized;
}

WavKind CheckWavHeader(DosFile& file) {
  WavHeader header;
  if (file.Read(header.bytes.data(), WavHeaderBytes) < WavHeaderBytes) return WavKind::ReadError;
  // The copy is taken before classifying, so an unrecognised header is kept too, while wavInfo
  // still holds the last recognised file's facts.
  wavHeaderCopy = header;
  WavKind kind = ClassifyWavHeader(header);
  if (kind == WavKind::NotRecognized) return kind;
  wavInfo.kind = kind;
  // One block is always 441 frames: Stereo16 keeps 1764 bytes (shift 0), Mono16 and Stereo8 882
  // (shift 1), Mono8 441 (shift 2).
  wavInfo.blockShift = static_cast<uint8_t>(kind == WavKind::Stereo16 ? 0 : kind == WavKind::Mono8 ? 2 : 1);
  wavInfo.blockBytes = static_cast<uint16_t>(StereoBlockBytes >> wavInfo.blockShift);
  wavInfo.rate = header.SampleRate();
  wavInfo.bits = header.BitsPerSample();
  wavInfo.channels = header.Channels();
  wavInfo.dataSize = header.DataSize();
  return kind;
}

bool WriteFinalWavHeader(ReplacingFile& out, WavHeader header) {
  uint64_t size = out.Written();
  // Past this bound the size fields could not hold the length, so the casts below never truncate.
  if (size > MaxWavFileBytes) return false;
  // The RIFF size counts everything after its own 8 bytes: 1044 bytes written give 1036 here and
  // 1000 of data.
  header.SetRiffSize(static_cast<uint32_t>(size - 8));
  header.SetDataSize(static_cast<uint32_t>(size - WavHeaderBytes));
  return out.WriteAt(0, header.bytes.data(), WavHeaderBytes);
}
