// The control panel's adjustable items: each one a row of the table of settings, shown as
// a label cell, the value as text and a bar with a marker. These are the conversions
// between a value, its bar position and its text, and the value an edit gives.
#pragma once
#include <cstdint>
#include <string>

#include "config/settings_table.h"

// Item numbers of the families the panel treats apart.
namespace ItemNo {
constexpr int LeftVolume = 1, RightVolume = 2, Frequency = 3;
constexpr int VoiceVolume = 4, VoiceBalance = 18, VoiceDelay = 32;  // + voice 0..13
constexpr int EchoVolume = 46, EchoDelay = 52;                      // + tap 0..5
constexpr int FlangerDelay = 58, FlangerRange = 59, FlangerFrequency = 60;
constexpr int BandFrequency = 61, BandQuality = 67, BandGain = 73;  // + band 0..5
constexpr int LeftDigital = 79, RightDigital = 80;
}  // namespace ItemNo

uint16_t ItemBarPos(const SettingRow& row);
uint16_t ItemPosToValue(const SettingRow& row, uint16_t position);
// The value cell's text, 5 characters wide.
std::string ItemText(const SettingRow& row);
// The value an edit gives: a >= 0 is a bar position, -2 one step up, any other negative
// one step down; a wrapped step and values outside the limits are brought back into them.
uint16_t EditedValue(const SettingRow& row, int16_t a);
