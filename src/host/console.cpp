#include "host/console.h"

#include <cstdio>

// Clearing would wipe the user's terminal history, which a DOS text screen never had;
// the messages that follow stand on their own.
void ConsoleClear() { std::fflush(stdout); }

void ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
