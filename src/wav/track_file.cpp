#include "wav/track_file.h"

#include <cctype>

#include "host/files.h"
#include "host/upper_case.h"
#include "wav/decoded_track.h"
#include "wav/wav_chunks.h"

WavKind CheckTrackFile(DosFile& file) {
  WavKind kind = CheckWavHeader(file);
  // The one-chunk layout is read exactly as it always was.
  if (kind == WavKind::ReadError || (kind <= WavKind::Mono8 && IsOneChunkHeader(wavHeaderCopy))) return kind;
  WavLayout layout;
  if (WalkChunkedWav(file, layout) && IsPlainPcm(layout)) {
    ShowDataChunk(file, layout);
    return CheckWavHeader(file);
  }
  if (ShowDecoded(file)) return CheckWavHeader(file);
  file.Seek(0);  // neither made sense of it: the header check's result, as before
  return CheckWavHeader(file);
}

bool IsAudioFileName(std::string_view name) {
  for (std::string_view extension : AudioFileExtensions) {
    if (HasExtension(name, extension)) return true;
  }
  return false;
}

std::string AudioFileMask() {
  std::string mask;
  for (std::string_view extension : AudioFileExtensions) {
    if (!mask.empty()) mask += ';';
    mask += '*';
    for (char c : extension) mask += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return mask;
}
