// Input scripts: keys, typing, mouse actions, waits and screenshots on a time line of
// program time, fed to the program's key and mouse reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptAction {
  enum class Kind { Key, Click, Press, Move, Release, Shot, Drop };
  Kind kind = Kind::Key;
  uint64_t stampUs = 0;
  std::vector<uint8_t> codes;  // Key: the BIOS codes of one key or of a typed text
  int x = 0, y = 0;            // Click, Press, Move
  int buttons = 1;             // Click, Press: the int 33h mask of the button
  std::string file;            // Shot
  std::vector<std::string> files;  // Drop: the files let go together
};

// Parses a script text. On an error returns false with a message naming the line.
bool ParseScript(const std::string& text, std::vector<ScriptAction>& actions, std::string& error);
// The BIOS codes of a key name of the script ("Enter", "F5", "Ctrl-Left", "a"); empty when
// the name is unknown.
std::vector<uint8_t> KeyCodesForName(const std::string& name);
// The codes of typed UTF-8 text: each character as its font code (Polish letters as their
// Mazovia codes); characters the font lacks type nothing.
std::vector<uint8_t> TextToCodes(const std::string& text);

// The running script.
bool LoadScript(const std::string& path, std::string& error);
bool ScriptActive();
// Delivers every action due at the present program time to the key buffer and the mouse,
// in order, stopping behind a click the program has not read yet, and behind keys that
// find the key buffer full (the rest follow as the program reads keys).
void DeliverDueActions();
// The stamp of the next action not yet delivered; false when there is none.
bool NextActionStamp(uint64_t& stampUs);
// Program time of the last action in the script.
uint64_t LastActionStamp();
// A click that the program never read is let go, so a key wait can go on behind it.
bool DropUnreadClick();
