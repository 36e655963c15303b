// Every playback and effect setting, in one record read and written in place by the engine,
// the panel and the configuration file. Fields carry their configuration keys as names.
//
//   key  meaning                                   range       default
//   FR   playback frequency [Hz]                   8000..64000 44100 (then the track's rate)
//   LV   left channel volume, linear               0..511      400
//   RV   right channel volume, linear              0..511      400
//   LP   left phase (0 normal, 1 inverted)         0..1        0
//   RP   right phase                               0..1        0
//   KA   karaoke                                   0..1        0
//   EC   digital echo                              0..1        0
//   DL   digital left volume [%]                   0..100      100
//   DR   digital right volume [%]                  0..100      100
//   VU   VU meter                                  0..1        1
//   VI   VU-meter stability                        0..200      40
//   EQ   digital equaliser                         0..1        0
//   FC   digital flanger                           0..1        0
//   F1   flanger delay [ms/10]                     0..1000     100
//   F2   flanger range [ms/10]                     0..200      10
//   F3   flanger frequency [Hz/10]                 5..100      10
//   F4   flanger mix                               0..1        1
//   Q1..Q6 equaliser bands (Q1..Q3 left, Q4..Q6 right)
//   E1..E6 echo taps (E1..E3 left, E4..E6 right)
//   V0..VD card voices (V0..V6 play the left channel, V7..VD the right)
#pragma once
#include <cstdint>

constexpr int EqBandCount = 6;
constexpr int EchoTapCount = 6;
constexpr int VoiceCount = 14;
// k0 runs -40..+20 and is held with this offset, so a held 0 means -40.
constexpr int K0Offset = 40;

struct EqBand {
  uint16_t freq = 0;  // Hz, 20..20000
  uint16_t qt = 0;    // quality in tenths, 8..500
  uint16_t k0 = 0;    // amplification + 40, 0..60
  uint8_t type = 0;   // 0..4; 0 switches the band off
};

struct EchoTap {
  uint16_t del = 0;  // ms, 0..(DelayBufferCount - 1) * 186
  uint16_t vol = 0;  // percent, 0..100
};

struct VoiceSetting {
  uint16_t vol = 0;  // percent of LV (V0..V6) or RV (V7..VD), 0..100
  uint16_t bal = 0;  // 0 left .. 15 right
  uint16_t del = 0;  // ms, 0..400; V0 must stay 0, it is playback's timing reference
};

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

// Values that are not persisted but start over with the defaults: the panel's time display
// (on, mode 1..4). The flanger's sample counters belong to each effects engine.
extern bool timeDisplayOn;
extern uint8_t timeMode;

// Sets every field to its default together with the unpersisted values above.
void SetDefaultSettings();
