// DOS file and directory services on the host's file system: names (paths.cpp), files read
// (dos_file.cpp), files written whole (replacing_file.cpp) and directories (directories.cpp).
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_view.h"

// A name as the user typed it or a list holds it: "\" and "/" both separate, a leading
// "C:" is the root. Other drive letters do not exist: the result names nothing. A name
// that does not exist as written is looked for once more ignoring case, in each directory
// of its path, so lists made on DOS find their files.
std::string HostPath(std::string_view dosName);

// The file-name part of a name that may use either separator.
std::string BaseName(std::string_view name);

// The directory of the running executable, ending in "/".
std::string ExecutableDirectory();

// A file opened for reading, with a record size of one byte. A read failure inside the
// open file is the run time's input/output error stop, as the program was built to expect.
// Reads of 8 KiB or more go straight from the file into the caller's buffer, one system
// call each; smaller ones (a header, the view's blocks) come from a buffer: 4 KiB read at
// first, 64 KiB at a time for a reader going on through the file.
// The position is the object's own: a seek costs nothing.
// Only regular files open: a FIFO, a device or a directory counts as a file that cannot be
// opened, and opening never waits.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool Open(std::string_view dosName);
  bool IsOpen() const { return fd >= 0; }
  void Close();
  // Reads up to count bytes; returns how many were read (fewer only at the end).
  size_t Read(void* buffer, size_t count);
  // The same for a caller that reports a read failure itself: false on failure (errno
  // tells why), got holds the bytes read.
  bool TryRead(void* buffer, size_t count, size_t& got);
  void Seek(uint64_t position);
  uint64_t Position();
  uint64_t Size();

  // From now until Close, Read, Seek, Position and Size see the view's bytes, from its
  // start; the view reads the file itself through ReadRaw and RawSize.
  void SetView(std::unique_ptr<FileView> view);
  bool HasView() const { return view != nullptr; }
  size_t ReadRaw(uint64_t position, void* buffer, size_t count);
  // The same, read straight from the file without the read-ahead: safe from several
  // threads at once (a view decoding on threads of its own), while the file stays open.
  size_t ReadRawShared(uint64_t position, void* buffer, size_t count);
  uint64_t RawSize();

 private:
  // False on failure (errno tells why); got holds the bytes read, fewer only at the end.
  bool ReadFileAt(uint64_t at, void* buffer, size_t count, size_t& got);
  bool ReadStraight(uint64_t at, void* buffer, size_t count, size_t& got);
  int fd = -1;
  std::vector<uint8_t> ahead;  // the file's bytes from aheadStart on
  uint64_t aheadStart = 0;
  size_t aheadCount = 0;
  uint64_t position = 0;
  std::unique_ptr<FileView> view;
  uint64_t viewPosition = 0;
  size_t ReadView(void* buffer, size_t count);
  dev_t device = 0;
  ino_t inode = 0;
};

// Writes a whole file: everything goes to a temporary file in the target's directory,
// which replaces the target only on Commit. Until then the old target (or an input of
// the same name) is untouched; Abort, destruction or a program end remove the temporary.
// A symbolic link keeps being a link: the file it points at is replaced. An existing
// target that is not a regular file, or that the user may not write, is refused. A
// writable file in a directory where no temporary can be made is rewritten in place
// (unless it is open for reading); a file of less than 64 KiB is then written whole at
// Commit.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the file cannot be created (errno tells why).
  bool Create(std::string_view dosName);
  // False when the data cannot be written (a full disk).
  bool Write(const void* data, size_t count);
  bool WriteText(std::string_view text) { return Write(text.data(), text.size()); }
  // Rewrites bytes already written (a header whose sizes are known only at the end).
  bool WriteAt(uint64_t position, const void* data, size_t count);
  uint64_t Written() const { return written; }
  // Flushes, closes and renames over the target. False (and nothing replaced) on failure.
  bool Commit();
  void Abort();

 private:
  bool Flush();
  bool CreateInPlace(const struct stat& old);
  int fd = -1;
  bool inPlace = false;
  std::string target;
  std::string temporary;
  std::vector<uint8_t> pending;
  uint64_t written = 0;
};

// Writes text as the whole file dosName through a ReplacingFile. False when the file
// cannot be created (errno tells why); a failure to write or replace it is the run time's
// input/output error stop.
bool WriteTextFile(std::string_view dosName, std::string_view text);

// Removes every temporary that a ReplacingFile still holds; called at program end.
void RemovePendingTemporaries();

// DOS file attributes.
constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;

struct DirEntry {
  std::string name;
  uint8_t attributes = 0;
  uint64_t size = 0;
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;  // local time
};

// Wildcard search ("*" and "?", letters in any case) in a directory, like DOS FindFirst/
// FindNext: plain files always, directories and hidden or read-only entries only when the
// mask asks for them. The names come in directory order; "." is never listed, ".." is
// listed outside the root.
std::vector<DirEntry> FindFiles(std::string_view dosPattern, uint8_t attributeMask);
bool WildcardMatch(std::string_view pattern, std::string_view name);

std::string CurrentDirectory();  // ends in "/"
bool IsDirectory(std::string_view dosName);
bool FileExists(std::string_view dosName);  // anything by that name
// Creates the directory and any missing parents; true when it exists afterwards.
bool MakeDirectories(std::string_view dosName);
bool ChangeDirectory(std::string_view dosName);

// The run time's stop on an input/output error inside an open file: leaves graphics mode,
// prints "Runtime error NNN: TEXT" on stderr and ends with status 1.
[[noreturn]] void RuntimeIoError(int error);
