// KORA's start-up and end: the fixed order in which the subsystems come up, the messages
// that stop the program before the main loop, and the orderly end after it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The usage lines, printed for a wrong command line and by --help after the host options.
extern const char* const KoraUsage;

// Everything from the program's arguments to the end after Esc; never returns.
[[noreturn]] void RunKora(std::vector<std::string> args);
// Leave graphics mode, print the usage lines and end (status 2).
[[noreturn]] void ShowUsage();
