// kora.gf1, the commented configuration file beside the program (an installed program's in
// the user's settings directory, host/user_paths.h). Meant to be edited by
// hand: value lines are "KEY=value" with the key in column 1, every other line is a comment,
// and a bad or out-of-range value falls back quietly instead of stopping the program.
#pragma once
#include <string>
#include <string_view>

#include "config/settings.h"

// Each call reads or writes the record it is given; the program passes its Settings.

// Sets the record's defaults, then reads kora.gf1 into it; writes a fresh one when there is none.
void LoadConfig(SettingsRecord& record);
// Writes the record to kora.gf1. Silent when the file cannot be created.
void SaveConfig(const SettingsRecord& record);

// Makes LoadConfig and SaveConfig use this file instead of kora.gf1 in its usual place.
void UseConfigFile(std::string_view path);
// The pieces of the two above, for a file anywhere. Loading without a record loads into the
// program's Settings.
std::string ConfigFilePath();
void LoadConfigFile(std::string_view path, SettingsRecord& record = Settings);
void SaveConfigFile(std::string_view path, const SettingsRecord& record);
// The 67 lines, CR LF ended, that SaveConfig writes for the record.
std::string ConfigText(const SettingsRecord& record);
// Applies one line of the file to the record (comments and unknown keys do nothing).
void ReadConfigLine(std::string_view line, SettingsRecord& record);
// A band whose lower neighbour is at -40 is put to -40 too (third bands first).
void ApplyBandRule(SettingsRecord& record);
