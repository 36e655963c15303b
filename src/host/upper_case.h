// Upper case in the program's code page (Mazovia): ASCII letters and the nine Polish
// letter pairs; every other character stays as it is.
#pragma once
#include <string>
#include <string_view>

char UpperCaseChar(char c);
std::string UpperCaseText(std::string_view text);
// Whether the name ends in the extension (given in capitals, with its dot), in any case.
bool HasExtension(std::string_view name, std::string_view upperExt);
