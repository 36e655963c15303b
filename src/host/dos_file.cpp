// DosFile: a regular file opened for reading, and the run time's stop on a read error.
#include "host/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "host/exit.h"
#include "host/open_files.h"

namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileIdentity&) const = default;
};

// The files open for reading, so that a file rewritten in place is never one still being
// read. Render workers open and close files in threads of their own, hence the lock. Never
// destroyed: a DosFile held by a global closes after static destruction has begun.
class OpenFiles {
 public:
  void Add(FileIdentity file) {
    std::lock_guard guard(lock);
    files.insert(file);
  }
  void Remove(FileIdentity file) {
    std::lock_guard guard(lock);
    auto entry = files.find(file);
    if (entry != files.end()) files.erase(entry);
  }
  bool Contains(FileIdentity file) {
    std::lock_guard guard(lock);
    return files.count(file) > 0;
  }

 private:
  std::mutex lock;
  std::multiset<FileIdentity> files;
};

OpenFiles& OpenForReading() {
  static auto& open = *new OpenFiles;
  return open;
}

}  // namespace

bool IsBeingRead(const struct stat& info) { return OpenForReading().Contains({info.st_dev, info.st_ino}); }

DosFile::~DosFile() { Close(); }

// Only regular files are opened: a FIFO would block the open (or the first read) for ever,
// a device has no end, a directory no bytes. The type is looked at before the open, and
// again on what was opened, which never waits for a writer.
bool DosFile::Open(std::string_view dosName) {
  Close();
  std::string path = HostPath(dosName);
  if (path.empty()) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 ||
      !(file = ::fdopen(fd, "rb"))) {
    ::close(fd);
    return false;
  }
  device = info.st_dev;
  inode = info.st_ino;
  OpenForReading().Add({device, inode});
  return true;
}

void DosFile::Close() {
  view.reset();
  if (!file) return;
  std::fclose(file);
  file = nullptr;
  OpenForReading().Remove({device, inode});
}

size_t DosFile::Read(void* buffer, size_t count) {
  if (!file) RuntimeIoError(EBADF);
  if (view) return ReadView(buffer, count);
  size_t got = std::fread(buffer, 1, count, file);
  if (got < count && std::ferror(file)) RuntimeIoError(errno ? errno : EIO);
  return got;
}

bool DosFile::TryRead(void* buffer, size_t count, size_t& got) {
  got = 0;
  if (!file) {
    errno = EBADF;
    return false;
  }
  if (view) {
    got = ReadView(buffer, count);
    return true;
  }
  got = std::fread(buffer, 1, count, file);
  return !(got < count && std::ferror(file));
}

void DosFile::Seek(uint64_t position) {
  if (view) {
    viewPosition = position;
    return;
  }
  if (!file || fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
    RuntimeIoError(file ? errno : EBADF);
  }
}

uint64_t DosFile::Position() {
  if (!file) RuntimeIoError(EBADF);
  if (view) return viewPosition;
  off_t at = ftello(file);
  if (at < 0) RuntimeIoError(errno);
  return static_cast<uint64_t>(at);
}

uint64_t DosFile::Size() {
  if (!file) RuntimeIoError(EBADF);
  if (view) return view->Size();
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) RuntimeIoError(errno);
  return static_cast<uint64_t>(info.st_size);
}

[[noreturn]] void RuntimeIoError(int error) {
  LeaveGraphics();
  std::fprintf(stderr, "Runtime error %03d: %s\n", error, std::strerror(error));
  ExitProgram(ExitAfterError);
}
