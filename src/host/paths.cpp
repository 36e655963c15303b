// DOS names on the host's file system: separators, the C: drive, and letter case.
#include "host/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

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

std::string BaseName(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}
