#include "config/text_lines.h"

#include "host/files.h"

namespace {

// Cuts a stream of bytes into lines as they arrive, keeping no more than one line.
class LineCutter {
 public:
  explicit LineCutter(const std::function<void(const std::string&)>& take) : take(take) {}

  // False once the text has ended (a Ctrl-Z).
  bool Feed(std::string_view bytes) {
    for (char c : bytes) {
      if (c == '\x1A') {  // DOS editors close text files with Ctrl-Z
        Finish();
        ended = true;
        return false;
      }
      if (c == '\n') {
        take(line);
        Restart();
        continue;
      }
      started = true;
      if (c == '\r') cut = true;  // the rest of the line up to its LF is not part of it
      if (!cut && line.size() < TextLineMax) line += c;
    }
    return true;
  }

  // A last line without a line end.
  void Finish() {
    if (started && !ended) take(line);
    Restart();
  }

 private:
  void Restart() {
    line.clear();
    started = cut = false;
  }

  const std::function<void(const std::string&)>& take;
  std::string line;
  bool started = false, cut = false, ended = false;
};

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> take = [&](const std::string& line) { lines.push_back(line); };
  LineCutter cutter(take);
  if (cutter.Feed(text)) cutter.Finish();
  return lines;
}

bool ReadTextLines(std::string_view fileName, const std::function<void(const std::string&)>& take) {
  DosFile file;
  if (!file.Open(fileName)) return false;
  LineCutter cutter(take);
  char chunk[4096];
  size_t got;
  bool more = true;
  while (more && (got = file.Read(chunk, sizeof chunk)) > 0) more = cutter.Feed(std::string_view(chunk, got));
  if (more) cutter.Finish();
  return true;
}
