// Twine run as a child process, and the WAV inputs the tests give it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/support.h"

using TwineRun = ProgramRun;

std::string TwinePath();
// captureDir receives the child's output meanwhile; fileSizeLimit is the child's RLIMIT_FSIZE.
TwineRun RunTwine(const std::vector<std::string>& args, const std::string& captureDir,
                  rlim_t fileSizeLimit = RLIM_INFINITY);

// A WAV of 44 header bytes and dataBytes of patterned data; the sizes in the header are
// those of a well-formed file unless the caller changes them afterwards.
std::vector<uint8_t> MakeWav(uint32_t dataBytes, uint32_t rate, uint16_t channels, uint16_t bits,
                             uint8_t seed);
