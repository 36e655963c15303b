// The text console that messages go to once graphics mode is left (standard output).
#pragma once
#include <string>
#include <string_view>
#include <vector>

void ConsoleClear();
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);

// True when standard output is a terminal, where lines can be rewritten in place.
bool ConsoleIsTerminal();
// On a terminal: moves up over the last `previous` lines written and writes `lines` in
// their place, each erased to its end first.
void ConsoleRewriteLines(int previous, const std::vector<std::string>& lines);
