#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>

#include "host/exit.h"

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of dir whose name equals name ignoring case; of several, the first in byte
// order, so the choice does not depend on the directory's order.
std::string CaseMatchIn(const std::string& dir, const std::string& name) {
  std::string found;
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return found;
  while (dirent* item = ::readdir(handle)) {
    std::string_view entry = item->d_name;
    if (SameIgnoringCase(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  ::closedir(handle);
  return found;
}

// Lists and names made on DOS are upper case, the files on this host often are not: a name
// that does not exist as written is looked for once more ignoring case, component by
// component. A component that matches nothing is kept as written (a file to be created).
std::string MatchCase(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string result;
  size_t at = 0;
  if (path[0] == '/') {
    result = "/";
    at = 1;
  }
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    size_t end = slash == std::string::npos ? path.size() : slash;
    std::string component = path.substr(at, end - at);
    std::string dir = result.empty() ? std::string() : result;
    if (!component.empty() && component != "." && component != ".." && !Exists(dir + component)) {
      std::string match = CaseMatchIn(dir.empty() ? "." : dir, component);
      if (!match.empty()) component = match;
    }
    result += component;
    if (slash == std::string::npos) break;
    result += '/';
    at = slash + 1;
  }
  return result;
}

}  // namespace

std::string HostPath(std::string_view dosName) {
  std::string path(dosName);
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') {
      return std::string();  // no such drive: names nothing, so every open fails
    }
    path.erase(0, 2);
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) path.insert(0, "/");
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  return MatchCase(path);
}

std::string ExecutableDirectory() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  std::string dir = error ? std::string("./") : exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// --- DosFile ---------------------------------------------------------------------------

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

bool IsBeingRead(const struct stat& info) { return OpenForReading().Contains({info.st_dev, info.st_ino}); }

}  // namespace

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

// --- ReplacingFile ---------------------------------------------------------------------

namespace {

constexpr size_t WriteChunkBytes = 64 * 1024;

// Temporaries not yet committed, so that any way out of the program removes them. Render
// workers write files in threads of their own, hence the lock. Never destroyed, like the
// open files above: a way out may come while static destruction runs.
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

// --- Directories -----------------------------------------------------------------------

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // DOS lets "*.*" match names without a dot too.
  if (p + 2 == pattern.size() && pattern.substr(p) == ".*") return true;
  return p == pattern.size();
}

std::vector<DirEntry> FindFiles(std::string_view dosPattern, uint8_t attributeMask) {
  std::string pattern = HostPath(dosPattern);
  std::vector<DirEntry> entries;
  if (pattern.empty()) return entries;
  std::string dir = ".", mask = pattern;
  size_t slash = pattern.rfind('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : pattern.substr(0, slash);
    mask = pattern.substr(slash + 1);
  }
  DIR* handle = ::opendir(dir.c_str());
  if (!handle) return entries;
  std::error_code error;
  bool atRoot = fs::equivalent(dir, "/", error);
  while (dirent* item = ::readdir(handle)) {
    std::string name = item->d_name;
    if (name == "." || (name == ".." && atRoot)) continue;
    if (!WildcardMatch(mask, name)) continue;
    std::string full = (dir == "/" ? "" : dir) + "/" + name;
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0) continue;
    DirEntry entry;
    entry.name = name;
    if (S_ISDIR(info.st_mode)) {
      entry.attributes |= AttrDirectory;
    } else if (S_ISREG(info.st_mode)) {
      entry.attributes |= AttrArchive;
      entry.size = static_cast<uint64_t>(info.st_size);
    } else {
      continue;  // devices, sockets and pipes are not files to a DOS program
    }
    if (name.size() > 1 && name[0] == '.' && name != "..") entry.attributes |= AttrHidden;
    if (::access(full.c_str(), W_OK) != 0) entry.attributes |= AttrReadOnly;
    uint8_t special = entry.attributes & (AttrDirectory | AttrHidden);
    if ((special & ~attributeMask) != 0) continue;
    std::tm local {};
    time_t when = info.st_mtime;
    localtime_r(&when, &local);
    entry.year = local.tm_year + 1900;
    entry.month = local.tm_mon + 1;
    entry.day = local.tm_mday;
    entry.hour = local.tm_hour;
    entry.minute = local.tm_min;
    entry.second = local.tm_sec;
    entries.push_back(std::move(entry));
  }
  ::closedir(handle);
  return entries;
}

std::string CurrentDirectory() {
  std::error_code error;
  std::string dir = fs::current_path(error).string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool ChangeDirectory(std::string_view dosName) {
  std::string path = HostPath(dosName);
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

bool IsDirectory(std::string_view dosName) {
  std::string path = HostPath(dosName);
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool FileExists(std::string_view dosName) {
  std::string path = HostPath(dosName);
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

bool MakeDirectories(std::string_view dosName) {
  std::string path = HostPath(dosName);
  std::error_code error;
  if (path.empty()) return false;
  fs::create_directories(path, error);
  return fs::is_directory(path, error);
}

[[noreturn]] void RuntimeIoError(int error) {
  LeaveGraphics();
  std::fprintf(stderr, "Runtime error %03d: %s\n", error, std::strerror(error));
  ExitProgram(ExitAfterError);
}
