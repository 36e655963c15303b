#pragma once
#include <string_view>

// The red modal message box: shows the text and "Press Any Key", waits for a key and puts
// back what it covered.
void MessageBox(std::string_view text);
