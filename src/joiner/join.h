// Twine's one job: the first file's header, the first file's data, the second file's data,
// and the header's two size fields set from the result's real size.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t JoinBlockBytes = 16384;

// Joins the two inputs into the output with the percentage running on the console. An
// error writes its message and ends the program with status 1; the output is then left
// as it was before (a partial result never replaces it).
void JoinWavFiles(const std::string& firstName, const std::string& secondName,
                  const std::string& outputName);
