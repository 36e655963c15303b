#pragma once
#include <string>

#include "host/files.h"

// The directory that holds the program file, ending in a separator; kora.gf1 lives there.
inline std::string ProgramDirectory() {
  std::string dir = ExecutableDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
