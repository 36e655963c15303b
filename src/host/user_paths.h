// Where the program's own files are, seen from the user's side: the directory it started
// in, the settings' directory, and the shared data of an installed program.
#pragma once
#include <string>

// The working directory at the first call (start-up makes it before anything can change
// directory), ending in "/".
std::string StartDirectory();
// A relative name taken against StartDirectory; an absolute one as it is.
std::string FromStartDirectory(const std::string& name);

// An installed program lives in PREFIX/bin with its data in PREFIX/share/kora/. That
// directory ending in "/", or empty when the program runs from where it was built.
std::string InstalledDataDirectory();
// The settings' directory, ending in "/": beside the program when it runs from its build
// directory and may write there (or may write the kora.gf1 there); otherwise the user's, $XDG_CONFIG_HOME/kora/ (by default
// ~/.config/kora/), which may not exist yet. environment stands for getenv, for tests.
std::string SettingsDirectory();
std::string UserSettingsDirectory(const char* (*environment)(const char*));
