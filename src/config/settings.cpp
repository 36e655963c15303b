/*
 * Defines the program's settings record and delay buffer count, and resets a record to each table
 * row's default.
 */
#include "config/settings.h"

#include "config/settings_table.h"

SettingsRecord Settings;
int DelayBufferCount = MaxDelayBuffers;

void SetDefaultSettings(SettingsRecord& record) {
  for (const SettingRow& row : SettingRows()) SetSettingValue(row, record, row.defaultValue);
  // Slot 0 of Q and E is unused, so it is cleared outright rather than by rows.
  record.Q[0] = EqBand {};
  record.E[0] = EchoTap {};
}
