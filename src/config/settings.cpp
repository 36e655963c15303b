#include "config/settings.h"

SettingsRecord Settings;
int DelayBufferCount = MaxDelayBuffers;
bool timeDisplayOn = true;
uint8_t timeMode = 1;

namespace {

EqBand Band(uint16_t freq, int k0) {
  return EqBand {freq, 20, static_cast<uint16_t>(k0 + K0Offset), 0};
}

}  // namespace

void SetDefaultSettings() {
  SettingsRecord& s = Settings;
  s.FR = 44100;
  s.LV = 400;
  s.RV = 400;
  s.LP = s.RP = s.KA = s.EC = 0;
  s.DL = s.DR = 100;
  s.VU = 1;
  s.VI = 40;
  s.EQ = s.FC = 0;
  s.F1 = 100;
  s.F2 = 10;
  s.F3 = 10;
  s.F4 = 1;
  // Band 1 of each channel sits at 12 kHz, -28; the others are off at -40.
  for (int channel = 0; channel < 2; ++channel) {
    s.Q[1 + 3 * channel] = Band(12000, -28);
    s.Q[2 + 3 * channel] = Band(200, -40);
    s.Q[3 + 3 * channel] = Band(2000, -40);
    s.E[1 + 3 * channel] = EchoTap {100, 100};
    s.E[2 + 3 * channel] = EchoTap {50, 50};
    s.E[3 + 3 * channel] = EchoTap {0, 0};
  }
  s.Q[0] = EqBand {};
  s.E[0] = EchoTap {};
  // One voice a channel, hard left and hard right.
  for (int v = 0; v < VoiceCount; ++v) {
    uint16_t bal = v < 7 ? 0 : 15;
    s.V[v] = VoiceSetting {static_cast<uint16_t>(v == 0 || v == 7 ? 100 : 0), bal, 0};
  }
  timeDisplayOn = true;
  timeMode = 1;
}
