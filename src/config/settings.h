// Every playback and effect setting, in one record. The program's record is Settings: start-up
// loads the configuration file into it, the engine reads it and the panel changes it, each
// given the record to work on. Fields carry their configuration keys as names; the range,
// fallback, default and panel item of each field are in settings_table.h.
#pragma once
#include <cstdint>

constexpr int EqBandCount = 6;
constexpr int EchoTapCount = 6;
constexpr int VoiceCount = 14;
// k0 runs -40..+20 and is held with this offset, so a held 0 means -40.
constexpr int K0Offset = 40;

// Q1..Q3 act on the left channel, Q4..Q6 on the right.
struct EqBand {
  uint16_t freq = 0;  // Hz
  uint16_t qt = 0;    // quality in tenths
  uint16_t k0 = 0;    // amplification + K0Offset
  uint8_t type = 0;   // 0 switches the band off
};

// E1..E3 act on the left channel, E4..E6 on the right.
struct EchoTap {
  uint16_t del = 0;  // ms
  uint16_t vol = 0;  // percent
};

// V0..V6 play the left channel, V7..VD the right.
struct VoiceSetting {
  uint16_t vol = 0;  // percent of LV (V0..V6) or RV (V7..VD)
  uint16_t bal = 0;  // 0 left .. 15 right
  uint16_t del = 0;  // ms; V0 must stay 0, it is playback's timing reference
};

// The fields the control panel edits are 16 bits wide (the panel's items refer to them).
struct SettingsRecord {
  uint16_t FR, LV, RV;
  uint8_t LP, RP, KA, EC;
  uint16_t DL, DR;
  uint8_t VU, VI, EQ, FC;
  uint16_t F1, F2, F3;
  uint8_t F4;
  EqBand Q[EqBandCount + 1];     // Q[1..6]; Q[0] is never used
  EchoTap E[EchoTapCount + 1];   // E[1..6]; E[0] is never used
  VoiceSetting V[VoiceCount];    // V[0..13], keyed V0..V9, VA..VD
};

extern SettingsRecord Settings;

// Number of delay buffers of the effects engine: 20 until start-up has allocated them,
// then the number it got. Echo delays are bounded by (DelayBufferCount - 1) * 186 ms.
constexpr int MaxDelayBuffers = 20;
constexpr int DelayBufferMs = 186;
extern int DelayBufferCount;

// Sets every field of the record to its default. What is not persisted starts over with its
// owner: the panel's time display with the panel's memory, the flanger's sample counters with
// each effects engine.
void SetDefaultSettings(SettingsRecord& record);
