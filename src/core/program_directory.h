#pragma once
#include <string>

#include "host/files.h"

// The directory that holds the program file, ending in a separator; kora.gf1 lives there.
// Inline, so that the configuration code needs nothing else of core.
inline std::string ProgramDirectory() {
  std::string dir = ExecutableDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
