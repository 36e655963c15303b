// DosFile: a regular file opened for reading, and the run time's stop on a read error.
#include "host/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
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
  int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return false;
  if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(opened, F_SETFL, 0) != 0) {
    ::close(opened);
    return false;
  }
  fd = opened;
  position = 0;
  aheadStart = 0;
  aheadCount = 0;
  device = info.st_dev;
  inode = info.st_ino;
  OpenForReading().Add({device, inode});
  return true;
}

void DosFile::Close() {
  view.reset();
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
  OpenForReading().Remove({device, inode});
}

bool DosFile::ReadFileAt(uint64_t at, void* buffer, size_t count, size_t& got) {
  constexpr size_t StraightBytes = 8 * 1024, FirstBytes = 4 * 1024, AheadBytes = 64 * 1024;
  got = 0;
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  if (count >= StraightBytes) return ReadStraight(at, buffer, count, got);
  if (at < aheadStart || at + count > aheadStart + aheadCount) {
    // A file looked into (a header, a list's track times) costs a page; a reader going on
    // past the buffer's end is read for in large steps.
    const bool onward = aheadCount > 0 && at >= aheadStart && at <= aheadStart + aheadCount;
    const size_t fill = onward ? AheadBytes : std::max(count, FirstBytes);
    if (ahead.size() < fill) ahead.resize(fill);
    aheadStart = at;
    aheadCount = 0;
    if (!ReadStraight(at, ahead.data(), fill, aheadCount)) return false;
  }
  got = static_cast<size_t>(std::min<uint64_t>(count, aheadStart + aheadCount - at));
  std::memcpy(buffer, ahead.data() + (at - aheadStart), got);
  return true;
}

bool DosFile::ReadStraight(uint64_t at, void* buffer, size_t count, size_t& got) {
  got = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (got < count) {
    if (at + got > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return true;  // past any end
    ssize_t n = ::pread(fd, bytes + got, count - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

size_t DosFile::Read(void* buffer, size_t count) {
  size_t got = 0;
  if (!TryRead(buffer, count, got)) RuntimeIoError(errno ? errno : EIO);
  return got;
}

bool DosFile::TryRead(void* buffer, size_t count, size_t& got) {
  got = 0;
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  if (view) {
    got = ReadView(buffer, count);
    return true;
  }
  bool ok = ReadFileAt(position, buffer, count, got);
  position += got;
  return ok;
}

void DosFile::Seek(uint64_t to) {
  if (fd < 0) RuntimeIoError(EBADF);
  if (view) {
    viewPosition = to;
    return;
  }
  if (to > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) RuntimeIoError(EINVAL);
  position = to;
}

uint64_t DosFile::Position() {
  if (fd < 0) RuntimeIoError(EBADF);
  return view ? viewPosition : position;
}

uint64_t DosFile::Size() {
  if (fd < 0) RuntimeIoError(EBADF);
  return view ? view->Size() : RawSize();
}

[[noreturn]] void RuntimeIoError(int error) {
  LeaveGraphics();
  std::fprintf(stderr, "Runtime error %03d: %s\n", error, std::strerror(error));
  ExitProgram(ExitAfterError);
}
