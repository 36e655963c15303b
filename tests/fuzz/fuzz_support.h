// What the fuzz targets share: a scratch directory on a memory file system where each
// input becomes the file the program reads, and the entry point libFuzzer calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A directory of this process's own, made on first use (on /dev/shm when there is one, so
// that writing a file per input costs no disk) and removed at exit.
const std::string& ScratchDir();
// Writes bytes to name in the scratch directory; returns the full path.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);
std::string WriteScratch(const std::string& name, std::string_view text);
// A check that holds for every input; a failure aborts, which libFuzzer reports with the input.
void Require(bool condition, const char* what);
