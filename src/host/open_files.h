// The files DosFile holds open for reading (dos_file.cpp keeps them), so that ReplacingFile
// never rewrites in place a file that is still being read. Inside the host layer only.
#pragma once
#include <sys/stat.h>

bool IsBeingRead(const struct stat& info);
