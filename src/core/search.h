// The two searches over the whole current track: the largest peak (F4) and the first
// block at or above a level (F5). Both move the view's cursor; Esc stops them.
#pragma once
#include <cstdint>
#include <string>

// The text last entered in the level dialog, offered again next time; MainScreen empties it.
extern std::string levelText;

void SearchMaxPeak();
// The level dialog: 0..32767, or -1 when no level was given.
int32_t AskLevel();
void SearchLevel(int32_t level);
// The text SearchMaxPeak shows before scanning block p of 0..lastBlock.
std::string SearchPercentText(uint32_t p, uint32_t lastBlock);
