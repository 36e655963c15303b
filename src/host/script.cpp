#include "host/script.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/charset.h"
#include "host/drop.h"
#include "host/input.h"
#include "host/input_state.h"
#include "host/keys.h"
#include "host/png.h"
#include "host/screen.h"
#include "host/user_paths.h"

namespace {

std::vector<ScriptAction> script;
size_t nextAction = 0;
size_t codesDelivered = 0;  // of the key action under way, when the key buffer filled up
bool scriptLoaded = false;
// Stamps count from the moment the script was loaded (the program's start).
uint64_t scriptBaseUs = 0;

bool SameName(const std::string& a, const char* b) {
  std::string lowerA, lowerB(b);
  for (char c : a) lowerA += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : lowerB) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowerA == lowerB;
}

// A script spans at most a day of program time: the virtual clock jumps there at once, but
// the card still plays every frame of it.
constexpr uint64_t MaxScriptSpanUs = 24ull * 60 * 60 * 1000 * 1000;

// A whole decimal number within min..max, and nothing after it but blanks.
bool ReadNumber(std::istringstream& words, long long min, long long max, long long& value) {
  std::string word;
  if (!(words >> word)) return false;
  size_t used = 0;
  try {
    value = std::stoll(word, &used, 10);
  } catch (const std::exception&) {
    return false;  // not a number, or beyond 64 bits
  }
  return used == word.size() && value >= min && value <= max;
}

// A point of the 640x480 screen.
bool ReadPoint(std::istringstream& words, ScriptAction& action) {
  long long x = 0, y = 0;
  if (!ReadNumber(words, 0, ScreenWidth - 1, x) || !ReadNumber(words, 0, ScreenHeight - 1, y)) return false;
  action.x = static_cast<int>(x);
  action.y = static_cast<int>(y);
  return true;
}

// The rest of the line after the verb, without the blanks around it.
std::string RestOfLine(const std::string& line, size_t verbEnd) {
  size_t first = line.find_first_not_of(" \t", verbEnd);
  if (first == std::string::npos) return std::string();
  size_t last = line.find_last_not_of(" \t");
  return line.substr(first, last - first + 1);
}

bool ParseButton(std::istringstream& words, int& mask) {
  std::string name;
  mask = 1;
  if (!(words >> name)) return true;
  if (name == "left") mask = 1;
  else if (name == "right") mask = 2;
  else if (name == "middle") mask = 4;
  else return false;
  return true;
}

// Pushes the action's codes that the key buffer takes; false when it filled up first. An
// extended key's two codes share one slot and go together.
bool DeliverKeys(const ScriptAction& action) {
  const std::vector<uint8_t>& codes = action.codes;
  while (codesDelivered < codes.size()) {
    if (KeyBufferFull()) return false;
    uint8_t code = codes[codesDelivered++];
    PushKey(code);
    if (code == Key::Extended && codesDelivered < codes.size()) PushKey(codes[codesDelivered++]);
  }
  codesDelivered = 0;
  return true;
}

}  // namespace

std::vector<uint8_t> KeyCodesForName(const std::string& name) {
  for (const KeyName& key : KeyNames) {
    if (!SameName(name, key.name)) continue;
    if (key.code == Key::Extended) return {Key::Extended, key.scanCode};
    return {key.code};
  }
  std::vector<uint8_t> codes = TextToCodes(name);
  return codes.size() == 1 ? codes : std::vector<uint8_t>();
}

std::vector<uint8_t> TextToCodes(const std::string& text) { return Utf8ToFontCodes(text); }

bool ParseScript(const std::string& text, std::vector<ScriptAction>& actions, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  uint64_t stamp = 0;
  // The next action comes 10 ms after the previous one, or after the waits in between.
  uint64_t waited = 0;
  bool afterWait = false;
  int number = 0;
  std::string previousVerb;
  actions.clear();
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string verb;
    words >> verb;
    bool lastLineWasDrop = previousVerb == "drop";
    previousVerb = verb;
    ScriptAction action;
    bool ok = true;
    if (verb == "wait") {
      long long ms = 0;
      ok = ReadNumber(words, 0, MaxScriptSpanUs / 1000, ms) &&
           stamp + waited + static_cast<uint64_t>(ms) * 1000 <= MaxScriptSpanUs;
      if (ok) {
        waited += static_cast<uint64_t>(ms) * 1000;
        afterWait = true;
        continue;
      }
    } else if (verb == "key") {
      std::string name;
      words >> name;
      action.kind = ScriptAction::Kind::Key;
      action.codes = KeyCodesForName(name);
      ok = !action.codes.empty();
    } else if (verb == "type") {
      size_t at = line.find("type", start) + 4;
      if (at < line.size() && line[at] == ' ') ++at;
      action.kind = ScriptAction::Kind::Key;
      action.codes = TextToCodes(line.substr(at));
    } else if (verb == "click" || verb == "press" || verb == "move") {
      action.kind = verb == "click" ? ScriptAction::Kind::Click
                    : verb == "press" ? ScriptAction::Kind::Press
                                      : ScriptAction::Kind::Move;
      ok = ReadPoint(words, action);
      if (ok && verb != "move") ok = ParseButton(words, action.buttons);
    } else if (verb == "release") {
      action.kind = ScriptAction::Kind::Release;
    } else if (verb == "drop") {
      // Drop lines that follow one another (comments aside) are one drop of several files.
      std::string file = RestOfLine(line, start + verb.size());
      if (!file.empty() && lastLineWasDrop) {
        actions.back().files.push_back(file);
        continue;
      }
      action.kind = ScriptAction::Kind::Drop;
      action.files.push_back(file);
      ok = !file.empty();
    } else if (verb == "shot") {
      action.kind = ScriptAction::Kind::Shot;
      action.file = RestOfLine(line, start + verb.size());  // a name may hold blanks
      ok = !action.file.empty();
    } else {
      ok = false;
    }
    if (!ok) {
      error = "script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
    stamp += afterWait ? waited : 10 * 1000;
    if (stamp > MaxScriptSpanUs) {
      error = "script line " + std::to_string(number) + ": the script runs past a day of program time";
      return false;
    }
    waited = 0;
    afterWait = false;
    action.stampUs = stamp;
    actions.push_back(std::move(action));
  }
  return true;
}

bool LoadScript(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseScript(text.str(), script, error)) return false;
  nextAction = 0;
  codesDelivered = 0;
  scriptLoaded = true;
  scriptBaseUs = ProgramTimeUsForInput();
  return true;
}

bool ScriptActive() { return scriptLoaded; }

void DeliverDueActions() {
  if (!scriptLoaded) return;
  uint64_t now = ProgramTimeUsForInput();
  while (nextAction < script.size() && scriptBaseUs + script[nextAction].stampUs <= now) {
    if (ClickUnread()) return;  // the program sees the click before anything after it
    const ScriptAction& action = script[nextAction];
    if (action.kind == ScriptAction::Kind::Key && !DeliverKeys(action)) return;
    ++nextAction;
    switch (action.kind) {
      case ScriptAction::Kind::Key: break;
      case ScriptAction::Kind::Click:
        SetMousePosition(action.x, action.y);
        LatchClick(action.buttons);
        break;
      case ScriptAction::Kind::Press:
        SetMousePosition(action.x, action.y);
        SetMouseButton(action.buttons, true);
        break;
      case ScriptAction::Kind::Move:
        SetMousePosition(action.x, action.y);
        break;
      case ScriptAction::Kind::Release:
        SetMouseButton(7, false);
        break;
      case ScriptAction::Kind::Shot:
        SaveScreenshot(FromStartDirectory(action.file));
        break;
      case ScriptAction::Kind::Drop: {
        std::vector<std::string> files;
        for (const std::string& file : action.files) files.push_back(FromStartDirectory(file));
        AddDrop(std::move(files));
        break;
      }
    }
  }
}

bool NextActionStamp(uint64_t& stampUs) {
  if (!scriptLoaded || nextAction >= script.size()) return false;
  stampUs = scriptBaseUs + script[nextAction].stampUs;
  return true;
}

uint64_t LastActionStamp() { return scriptBaseUs + (script.empty() ? 0 : script.back().stampUs); }

bool DropUnreadClick() {
  if (!ClickUnread()) return false;
  ForgetClick();
  return true;
}
