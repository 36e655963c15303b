// The program's two ways to report a failure: a message box on the graphics screen, and
// an error stop with one line on the text screen.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The red modal message box: shows the text and "Press Any Key", waits for a key and puts
// back what it covered.
void MessageBox(std::string_view text);
// The same box for several lines (as many as fit the screen; each cut to its width).
void MessageBoxLines(const std::vector<std::string>& lines);
// Leave graphics mode, print one line and end (status 1).
[[noreturn]] void FailureExit(const char* text);
// FailureExit with "Low DOS Memory - I'm Sorry", for memory reserved at start-up.
[[noreturn]] void LowMemoryExit();
