#include "joiner/join.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include "host/console.h"
#include "host/files.h"
#include "host/exit.h"
#include "wav/wav_chunks.h"
#include "wav/wav_header.h"

namespace {

constexpr const char* OpenSourceError = "Open source file error !!!";
constexpr const char* ReadSourceError = "Read source file error !!!";
constexpr const char* CreateDestinationError = "Create destination file error !!!";
constexpr const char* WriteDestinationError = "Write destination file error !!!";

// Progress: both inputs' whole sizes make the total, so the running figure stays below
// 100 until the final "100.00%".
uint64_t totalBytes = 0;
uint64_t copiedBytes = 0;
size_t shownPercentLength = 0;  // 0 until the first figure stands behind "... "

std::array<uint8_t, JoinBlockBytes> copyBuffer;

[[noreturn]] void StopWithError(const char* message) {
  ConsoleWrite("\n");
  ConsoleWriteLine(message);
  ExitProgram(ExitAfterError);  // removes the temporary output, so the old file of that name stays
}

// Rewrites the figure in place: back over the previous one, then the new one.
void ShowPercent(const char* text, size_t length) {
  std::string line(shownPercentLength, '\b');
  line.append(text, length);
  ConsoleWrite(line);
  shownPercentLength = length;
}

void ShowRunningPercent() {
  char text[32];
  double percent = static_cast<double>(copiedBytes) * 100.0 / static_cast<double>(totalBytes);
  int length = std::snprintf(text, sizeof text, "%6.2f%%", percent);
  ShowPercent(text, static_cast<size_t>(length));
}

// A WAV file of other chunks than the one-chunk layout's joins by its data chunk, as if it
// were one-chunk; a file of another audio format is no input for a WAV joiner.
void OpenSource(DosFile& file, const std::string& name, uint64_t& size) {
  if (!file.Open(name)) StopWithError(OpenSourceError);
  WavLayout layout;
  const bool chunked = WalkChunkedWav(file, layout);
  if (chunked ? layout.formatTag != PcmFormatTag : IsOtherAudioFormat(file)) StopWithError(OpenSourceError);
  if (chunked) {
    ShowDataChunk(file, layout);
  } else {
    file.Seek(0);
  }
  size = file.Size();
}

// Copies from the current position to the end (the size taken at the open) in blocks;
// the figure shown before each block is the share done before it.
void CopyData(DosFile& source, uint64_t size, ReplacingFile& output) {
  uint64_t position = source.Position();
  while (position < size) {
    CheckStopSignal();
    size_t got = 0;
    if (!source.TryRead(copyBuffer.data(), copyBuffer.size(), got)) StopWithError(ReadSourceError);
    if (got == 0) break;  // the file shrank under us
    ShowRunningPercent();
    copiedBytes += got;
    position += got;
    if (!output.Write(copyBuffer.data(), got)) StopWithError(WriteDestinationError);
  }
}

}  // namespace

void JoinWavFiles(const std::string& firstName, const std::string& secondName,
                  const std::string& outputName) {
  DosFile first, second;
  uint64_t firstSize = 0, secondSize = 0;
  OpenSource(first, firstName, firstSize);
  OpenSource(second, secondName, secondSize);
  totalBytes = firstSize + secondSize;
  copiedBytes = 0;

  WavHeader header;
  // A first input without a whole header is the run time's read error, as it always was.
  if (first.Read(header.bytes.data(), WavHeaderBytes) < WavHeaderBytes) RuntimeIoError(EIO);

  // The output goes to a temporary beside it, so an output named like an input does not
  // destroy that input before it is read, and a failed run leaves the old file as it was.
  ReplacingFile output;
  if (!output.Create(outputName)) StopWithError(CreateDestinationError);
  uint64_t secondData = secondSize > WavHeaderBytes ? secondSize - WavHeaderBytes : 0;
  if (firstSize + secondData > MaxWavFileBytes ||
      !output.Write(header.bytes.data(), WavHeaderBytes)) {
    StopWithError(WriteDestinationError);
  }

  ConsoleWriteLine("");
  ConsoleWriteLine("Twine ver.1.0");
  ConsoleWrite("Joining : " + firstName + " + " + secondName + " -> " + outputName + " ... ");

  CopyData(first, firstSize, output);
  first.Close();
  second.Seek(WavHeaderBytes);  // its own header is skipped, whatever it holds
  CopyData(second, secondSize, output);
  CheckStopSignal();
  ShowPercent("100.00%", 7);
  second.Close();

  // An input that grew while we read it could still have pushed the sizes past 32 bits;
  // the header writer refuses that.
  if (!WriteFinalWavHeader(output, header) || !output.Commit()) {
    StopWithError(WriteDestinationError);
  }
}
