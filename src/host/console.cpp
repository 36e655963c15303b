#include "host/console.h"

#include <unistd.h>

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

bool ConsoleIsTerminal() { return isatty(fileno(stdout)) == 1; }

void ConsoleRewriteLines(int previous, const std::vector<std::string>& lines) {
  std::string out;
  if (previous > 0) out += "\r\x1b[" + std::to_string(previous) + "A";
  for (const std::string& line : lines) out += "\x1b[2K" + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}
