// --capture=FILE.wav: every frame the card produces, as a 16-bit stereo 44100 Hz WAV file.
// The file appears only when the program ends in order; until then it is a temporary.
#pragma once
#include <string>

#include "card/gf1_card.h"
#include "host/files.h"

class WavCapture : public FrameSink {
 public:
  // False (with a line on stderr) when the file cannot be created.
  bool Open(const std::string& name);
  void TakeFrames(const int16_t* frames, int count) override;
  // Writes the header's sizes and puts the file in place.
  void Finish() override;

 private:
  void Fail(const char* what);

  std::string name;
  ReplacingFile file;
  bool open = false;
};

// The capture the host options ask for (--capture), open and ready for CardStartup;
// nullptr without the option or when the file cannot be created.
FrameSink* OpenCaptureOfHostOptions();
