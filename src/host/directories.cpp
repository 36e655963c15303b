// Directories: DOS wildcard searches, the current directory, making and testing names.
#include "host/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

// Matches without regard to case and keeps one point to go back to: on a mismatch after a '*', the
// star is tried again covering one more name character. For "A*.TXT" and "abc.txt", the star first
// covers nothing, '.' fails against 'b' and then 'c', and it ends up covering "bc" so the rest
// matches.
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
  // Any pattern text left unmatched means no match; for example, "*.TXT" against "readme" stops
  // with ".TXT" left over.
  return p == pattern.size();
}

std::vector<DirEntry> FindFiles(std::string_view dosPattern, uint8_t attributeMask) {
  std::string pattern = HostPath(dosPattern);
  std::vector<DirEntry> entries;
  if (pattern.empty()) return entries;
  // A pattern without a slash searches the current directory, and one like "/X*" searches the root
  // itself.
  std::string dir = ".", mask = pattern;
  size_t slash = pattern.rfind('/');
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : pattern.substr(0, slash);
    mask = pattern.substr(slash + 1);
  }
  DIR* handle = ::opendir(dir.c_str());
  if (!handle) return entries;
  std::error_code error;
  // ".." stays in the listing except at the root, which has no parent to go to.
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
    // Names starting with a dot count as hidden. "." was already skipped, and ".." is not marked
    // hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..") entry.attributes |= AttrHidden;
    if (::access(full.c_str(), W_OK) != 0) entry.attributes |= AttrReadOnly;
    uint8_t special = entry.attributes & (AttrDirectory | AttrHidden);
    // Directory and hidden entries come back only when the mask asks for their attribute; the
    // read-only and archive bits never filter. A mask of 0 therefore yields only visible regular
    // files.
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
  // The returned directory always ends with '/'.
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
  // The error from create_directories is not checked; success is judged by a directory existing
  // afterwards, so a name that is already a directory succeeds.
  fs::create_directories(path, error);
  return fs::is_directory(path, error);
}
