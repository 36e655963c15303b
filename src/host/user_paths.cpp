#include "host/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "host/files.h"

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

const char* FromEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

std::string StartDirectory() {
  static const std::string start = CurrentDirectory();
  return start;
}

std::string FromStartDirectory(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  return StartDirectory() + name;
}

std::string InstalledDataDirectory() {
  std::string bin = ExecutableDirectory();
  const std::string tail = "/bin/";
  if (bin.size() < tail.size() || bin.compare(bin.size() - tail.size(), tail.size(), tail) != 0) return {};
  std::string data = bin.substr(0, bin.size() - tail.size()) + "/share/kora/";
  return IsDirectory(data) ? data : std::string();
}

std::string UserSettingsDirectory(const char* (*environment)(const char*)) {
  // A relative XDG_CONFIG_HOME is ignored, as desktops do.
  const char* config = environment("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return WithSlash(config) + "kora/";
  const char* home = environment("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  return WithSlash(home) + ".config/kora/";
}

std::string SettingsDirectory() {
  std::string beside = ExecutableDirectory();
  // An installed program's directory belongs to the system even when root could write it.
  // Elsewhere a kora.gf1 that may be written stays in use (rewritten in place) even in a
  // directory closed to new files.
  std::string besideFile = beside + "kora.gf1";
  if (InstalledDataDirectory().empty() &&
      (::access(beside.c_str(), W_OK) == 0 || ::access(besideFile.c_str(), W_OK) == 0)) {
    return beside;
  }
  std::string user = UserSettingsDirectory(FromEnvironment);
  return user.empty() ? beside : user;
}
