#include "config/text_lines.h"

#include "host/files.h"

std::vector<std::string> SplitTextLines(std::string_view text) {
  size_t end = text.find('\x1A');  // DOS editors close text files with Ctrl-Z
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find('\n', start);
    size_t lineEnd = next == std::string_view::npos ? text.size() : next;
    std::string_view line = text.substr(start, lineEnd - start);
    size_t cr = line.find('\r');
    if (cr != std::string_view::npos) line = line.substr(0, cr);
    lines.emplace_back(line.substr(0, TextLineMax));
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  return lines;
}

bool ReadTextLines(std::string_view fileName, std::vector<std::string>& lines) {
  DosFile file;
  if (!file.Open(fileName)) return false;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = file.Read(chunk, sizeof chunk)) > 0) text.append(chunk, got);
  file.Close();
  lines = SplitTextLines(text);
  return true;
}
