// How playback lays the sound out in the card's memory and which voices play which
// channel: the playback fills these areas, the panel reads them for the meters and for
// lining up a voice's delay, and both set the voices' volumes the same way.
#pragma once
#include <cstdint>

namespace CardMemory {
// Each channel's area is a ring of two 64 KB halves.
constexpr uint32_t HalfBytes = 0x10000;
constexpr uint32_t AreaBytes = 2 * HalfBytes;
constexpr uint32_t LeftArea = 0, LeftAreaEnd = LeftArea + AreaBytes - 1;
constexpr uint32_t RightArea = LeftArea + AreaBytes, RightAreaEnd = RightArea + AreaBytes - 1;
constexpr int LeftVoices = 7;  // V0..V6 play the left channel, V7..VD the right
}  // namespace CardMemory

struct SettingsRecord;

// The card volume of voice v: its percent of the record's LV or RV, formed in 16 bits.
uint16_t VoiceVolume(const SettingsRecord& settings, int v);
