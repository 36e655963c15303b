// The view side of DosFile: what its readers see through a view, and the file's own bytes
// for the view.
#include <sys/stat.h>

#include <cerrno>

#include "host/files.h"

void DosFile::SetView(std::unique_ptr<FileView> shown) {
  view = std::move(shown);
  viewPosition = 0;
}

size_t DosFile::ReadView(void* buffer, size_t count) {
  size_t got = view->ReadAt(viewPosition, buffer, count);
  viewPosition += got;
  return got;
}

size_t DosFile::ReadRaw(uint64_t at, void* buffer, size_t count) {
  size_t got = 0;
  if (!ReadFileAt(at, buffer, count, got)) RuntimeIoError(errno ? errno : EIO);
  return got;
}

size_t DosFile::ReadRawShared(uint64_t at, void* buffer, size_t count) {
  size_t got = 0;
  if (fd < 0) RuntimeIoError(EBADF);
  if (!ReadStraight(at, buffer, count, got)) RuntimeIoError(errno ? errno : EIO);
  return got;
}

uint64_t DosFile::RawSize() {
  if (fd < 0) RuntimeIoError(EBADF);
  struct stat info {};
  if (fstat(fd, &info) != 0) RuntimeIoError(errno);
  return static_cast<uint64_t>(info.st_size);
}
