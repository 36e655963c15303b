// Any text as an input script: it is read or refused with a line number, never read into
// wrapped numbers; what is read lies on a time line of at most a day, on the screen.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/screen.h"
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptAction> actions;
  std::string error;
  if (!ParseScript(text, actions, error)) {
    Require(error.rfind("script line ", 0) == 0, "an error names its line");
    return 0;
  }
  constexpr uint64_t DayUs = 24ull * 60 * 60 * 1000 * 1000;
  uint64_t previous = 0;
  for (const ScriptAction& action : actions) {
    Require(action.stampUs >= previous && action.stampUs <= DayUs, "stamps never fall and stay within a day");
    previous = action.stampUs;
    Require(action.x >= 0 && action.x < ScreenWidth && action.y >= 0 && action.y < ScreenHeight, "on the screen");
    Require(action.kind != ScriptAction::Kind::Shot || !action.file.empty(), "a shot has a name");
    Require(action.buttons >= 1 && action.buttons <= 4, "one button");
  }
  return 0;
}
