// The text console that messages go to once graphics mode is left (standard output).
#pragma once
#include <string_view>

void ConsoleClear();
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
