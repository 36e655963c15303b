// Any file as a playlist, naming files of a small directory of good and bad WAV files,
// a text file, a directory and a FIFO: at most 64 tracks, each an accepted WAV file with
// name and title within their lengths; and after one save and load, saving and loading
// again changes nothing. Names with a path are left out, so that no input reaches beyond
// that directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "host/charset.h"
#include "host/files.h"
#include "playlist/playlist.h"
#include "wav/wav_header.h"

namespace {

std::string Wav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataSize, size_t dataBytes) {
  std::string wav(44 + dataBytes, '\x11');
  auto put = [&](size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav[at + i] = static_cast<char>(value >> (8 * i));
  };
  std::memcpy(&wav[0], "RIFF", 4);
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  std::memcpy(&wav[36], "data", 4);
  put(22, channels, 2);
  put(24, rate, 4);
  put(34, bits, 2);
  put(40, dataSize, 4);
  return wav;
}

void MakeDirectory() {
  WriteScratch("a.wav", Wav(44100, 2, 16, 1764, 1764));
  WriteScratch("B.WAV", Wav(8000, 1, 8, 100000, 10));
  WriteScratch("c.wav", Wav(22050, 2, 8, 0, 0));
  WriteScratch("deep.wav", Wav(44100, 2, 24, 100, 100));
  WriteScratch("rate0.wav", Wav(0, 1, 16, 100, 100));
  WriteScratch("short.wav", "RIF");
  WriteScratch("notes.txt", "a.wav  not a wav\r\n");
  std::filesystem::create_directory(ScratchDir() + "/sub.wav");
  mkfifo((ScratchDir() + "/pipe.wav").c_str(), 0644);
  if (chdir(ScratchDir().c_str()) != 0) Require(false, "into the scratch directory");
}

bool SameTracks(const Playlist& a, const Playlist& b, bool titlesToo) {
  if (a.count != b.count) return false;
  for (int i = 1; i <= a.count; ++i) {
    if (a.tracks[i].name != b.tracks[i].name || !(a.tracks[i].time == b.tracks[i].time)) return false;
    if (titlesToo && a.tracks[i].title != b.tracks[i].title) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = (MakeDirectory(), true);
  (void)made;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find_first_of("/\\:") != std::string_view::npos) return -1;
  WriteScratch("list.lst", data, size);
  Playlist& list = firstPlaylist;
  Require(LoadPlaylist("list.lst", list), "the list opens");
  Require(list.count <= PlaylistSlots, "at most 64 tracks");
  for (int i = 1; i <= list.count; ++i) {
    const Track& track = list.tracks[i];
    Require(!track.name.empty() && track.name.size() <= ListLineMax && CharacterCount(track.title) <= TrackTextMax,
            "name and title within their lengths");
    Require(track.name.find_first_of(" \t") == std::string::npos, "a name holds no blank");
    DosFile file;
    Require(file.Open(track.name) && CheckWavHeader(file) <= WavKind::Mono8, "every track an accepted WAV file");
  }
  Require(SavePlaylist("once.lst", list) && LoadPlaylist("once.lst", secondPlaylist), "saved and loaded");
  Require(SameTracks(list, secondPlaylist, false), "the same tracks after a save");
  Playlist again;
  Require(SavePlaylist("twice.lst", secondPlaylist) && LoadPlaylist("twice.lst", again), "saved and loaded again");
  Require(SameTracks(secondPlaylist, again, true), "a second save changes nothing");
  return 0;
}
