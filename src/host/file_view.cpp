// The view side of DosFile: what its readers see through a view, and the file's own bytes
// for the view.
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

size_t DosFile::ReadRaw(uint64_t position, void* buffer, size_t count) {
  if (!file) RuntimeIoError(EBADF);
  if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) RuntimeIoError(errno);
  size_t got = std::fread(buffer, 1, count, file);
  if (got < count && std::ferror(file)) RuntimeIoError(errno ? errno : EIO);
  return got;
}

uint64_t DosFile::RawSize() {
  if (!file) RuntimeIoError(EBADF);
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) RuntimeIoError(errno);
  return static_cast<uint64_t>(info.st_size);
}
