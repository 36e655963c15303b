#include "config/settings.h"

#include "config/settings_table.h"

SettingsRecord Settings;
int DelayBufferCount = MaxDelayBuffers;

void SetDefaultSettings() {
  for (const SettingRow& row : SettingRows()) SetSettingValue(row, row.defaultValue);
  Settings.Q[0] = EqBand {};
  Settings.E[0] = EchoTap {};
}
