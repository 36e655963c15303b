// ReplacingFile: a whole file written beside its target and renamed over it on Commit, or
// rewritten in place where no temporary can be made; the temporaries any way out removes.
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>

#include "host/open_files.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t WriteChunkBytes = 64 * 1024;

// Temporaries not yet committed, so that any way out of the program removes them. Render
// workers write files in threads of their own, hence the lock. Never destroyed, like the
// open files of dos_file.cpp: a way out may come while static destruction runs.
class Temporaries {
 public:
  void Add(const std::string& path) {
    std::lock_guard guard(lock);
    paths.insert(path);
  }
  void Remove(const std::string& path) {
    std::lock_guard guard(lock);
    paths.erase(path);
  }
  void UnlinkAll() {
    std::lock_guard guard(lock);
    for (const std::string& path : paths) ::unlink(path.c_str());
    paths.clear();
  }

 private:
  std::mutex lock;
  std::set<std::string> paths;
};

Temporaries& PendingTemporaries() {
  static auto& pending = *new Temporaries;
  return pending;
}

bool WriteAll(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    ssize_t done = ::write(fd, data, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

void RemovePendingTemporaries() { PendingTemporaries().UnlinkAll(); }

ReplacingFile::~ReplacingFile() { Abort(); }

namespace {

// What a symbolic link finally points at, so the link itself stays a link.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    char link[4096];
    ssize_t length = ::readlink(path.c_str(), link, sizeof link);
    if (length < 0 || static_cast<size_t>(length) == sizeof link) return path;
    std::string next(link, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    if (next.empty() || next[0] != '/') next = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + next;
    path = next;
  }
  return path;
}

}  // namespace

bool ReplacingFile::Create(std::string_view dosName) {
  Abort();
  target = HostPath(dosName);
  if (target.empty() || target.back() == '/') {
    errno = ENOENT;
    return false;
  }
  target = FollowLinks(target);
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;  // a loop of links, a path through a file
  // A directory, a device or a FIFO is never renamed over, nor written: only files are.
  if (exists && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // A file the user may not write stays as it is, although its directory would allow a rename.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  fs::path targetPath(target);
  std::string dir = targetPath.parent_path().string();
  if (dir.empty()) dir = ".";
  std::string pattern = dir + "/." + targetPath.filename().string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd = ::mkstemp(name.data());
  if (fd < 0) {
    // A directory closed to new files may still hold a file open to writing.
    if (exists && (errno == EACCES || errno == EPERM)) return CreateInPlace(old);
    return false;
  }
  temporary = name.data();
  PendingTemporaries().Add(temporary);
  // The new file gets the old target's permissions and owner, or the usual ones for a new file.
  if (exists) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // only root may give a file away; the file is then the writer's own
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  written = 0;
  pending.clear();
  pending.reserve(WriteChunkBytes);
  return true;
}

// Writes over the old file itself: its contents change only from the first flush on,
// so a file shorter than one chunk is untouched until Commit writes it whole.
bool ReplacingFile::CreateInPlace(const struct stat& old) {
  if (IsBeingRead(old)) {  // writing it would destroy what is still to be read
    errno = EBUSY;
    return false;
  }
  fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) return false;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_ino != old.st_ino) {
    Abort();
    errno = EINVAL;
    return false;
  }
  inPlace = true;
  written = 0;
  pending.clear();
  pending.reserve(WriteChunkBytes);
  return true;
}

bool ReplacingFile::Flush() {
  if (pending.empty()) return true;
  bool ok = WriteAll(fd, pending.data(), pending.size());
  pending.clear();
  return ok;
}

bool ReplacingFile::Write(const void* data, size_t count) {
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (pending.size() + count > WriteChunkBytes) {
    if (!Flush()) return false;
    if (count >= WriteChunkBytes) {
      if (!WriteAll(fd, bytes, count)) return false;
      written += count;
      return true;
    }
  }
  pending.insert(pending.end(), bytes, bytes + count);
  written += count;
  return true;
}

bool ReplacingFile::WriteAt(uint64_t position, const void* data, size_t count) {
  if (fd < 0 || !Flush()) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    ssize_t done = ::pwrite(fd, bytes, count, static_cast<off_t>(position));
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    position += static_cast<uint64_t>(done);
    count -= static_cast<size_t>(done);
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (fd < 0) return false;
  bool ok = Flush();
  // An old file rewritten in place loses what lies beyond the new end.
  if (ok && inPlace) ok = ::ftruncate(fd, static_cast<off_t>(written)) == 0;
  // Space may only be refused when the data reaches the disk, so sync before the rename.
  ok = ok && ::fsync(fd) == 0;
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  fd = -1;
  if (ok && inPlace) {
    inPlace = false;
    return true;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) {
    PendingTemporaries().Remove(temporary);
    temporary.clear();
    return true;
  }
  if (ok) saved = errno;
  Abort();
  errno = saved;
  return false;
}

void ReplacingFile::Abort() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  inPlace = false;
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
    PendingTemporaries().Remove(temporary);
    temporary.clear();
  }
  pending.clear();
}

bool WriteTextFile(std::string_view dosName, std::string_view text) {
  ReplacingFile file;
  if (!file.Create(dosName)) return false;
  if (!file.WriteText(text) || !file.Commit()) RuntimeIoError(errno ? errno : EIO);
  return true;
}
