// The files that open as tracks: WAV files of any chunk layout, and the formats the decoder
// reads, each shown to the rest of the program as a plain one-chunk WAV file.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "wav/wav_header.h"

class DosFile;

// Checks a file open at its start as a track and returns its kind, with wavInfo and the
// header copy describing it as CheckWavHeader does. A one-chunk WAV file of 8 or 16 bits
// is read as it is; another WAV layout of such samples, or a file the decoder reads, is
// shown from now on through a view as that plain layout. A file neither accepts keeps the
// header check's result.
WavKind CheckTrackFile(DosFile& file);

// The extensions (upper case, with the dot) of the audio files the track opens, in the
// order the browser's mask names them.
constexpr std::array<std::string_view, 11> AudioFileExtensions = {
    ".WAV", ".FLAC", ".OGG", ".OGA", ".OPUS", ".MP3", ".AIF", ".AIFF", ".AIFC", ".CAF", ".W64"};
bool IsAudioFileName(std::string_view name);
// "*.wav;*.flac;...": the browser's mask of those files.
std::string AudioFileMask();
