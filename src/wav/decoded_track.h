// Files that are not 8- or 16-bit PCM WAV (FLAC, Ogg Vorbis and Opus, MP3, AIFF, CAF, W64,
// WAV of 24 or 32 bits or floating point) decoded by libsndfile as they are read, and shown
// to their readers as a plain 16-bit WAV file of the same rate: mono stays mono, two or
// more channels become stereo.
#pragma once

class DosFile;

// Shows the file through a decoding view when libsndfile reads it as one of those formats;
// the file then reads from the view's start. False otherwise.
bool ShowDecoded(DosFile& file);
