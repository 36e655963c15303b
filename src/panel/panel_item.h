// The control panel's adjustable items: each one a row of the table of settings, shown as
// a label cell, the value as text and a bar with a marker. These are the conversions
// between a value, its bar position and its text, and the value an edit gives. Item
// numbers, places and what a change applies are columns of the table.
#pragma once
#include <cstdint>
#include <string>

#include "config/settings_table.h"

// The value read is the row's field in the record given.
uint16_t ItemBarPos(const SettingRow& row, const SettingsRecord& record);
uint16_t ItemPosToValue(const SettingRow& row, uint16_t position);
// The value cell's text, 5 characters wide.
std::string ItemText(const SettingRow& row, const SettingsRecord& record);
// The value an edit gives: a >= 0 is a bar position, -2 one step up, any other negative
// one step down; a wrapped step and values outside the limits are brought back into them.
uint16_t EditedValue(const SettingRow& row, const SettingsRecord& record, int16_t a);
