// Flanger and chorus, the first step of the output stage: each sample is taken from a
// point a little earlier in the ring, a distance that swings sinusoidally around a mean
// delay. Mixed half and half with the dry sample it flanges (short delays) or choruses
// (long ones); unmixed it is a pitch vibrato.
//
//   x -------------------------------(x div 2)--+--> out      (F4 = 1)
//   ring --d = 4*F1 - table[step] frames back--(w div 2)--+
//   ring --(the same w)-----------------------------------> out      (F4 = 0)
//
//   table: one sine period of amplitude 4*F2 frames in 110250 div F3 entries; the step
//   advances every fourth sample, so a period lasts F3 / 10 Hz at 44100 Hz.
//
//   setting  range     default  unit
//   FC       0..1      0        on/off
//   F1       0..1000   100      mean delay [ms/10], 4 frames each
//   F2       0..200    10       swing [ms/10], 4 frames each
//   F3       5..100    10       modulation frequency [Hz/10]
//   F4       0..1      1        mix with the dry sample
//
// The delayed frame lies in the block being output or the one before it in the ring. A
// configuration with F2 > F1 can point past the block's last frame; that frame is used.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "effects/ring.h"

constexpr int FlangerTableEntries = 22050;
constexpr size_t FlangerTableBytes = FlangerTableEntries * sizeof(int16_t);

// Writes one sine period for f2 and f3 into table (at most FlangerTableEntries) and
// returns its entry count; entries beyond it are left as they stand.
uint16_t FillFlangerTable(int16_t* table, uint16_t f2, uint16_t f3);

// Where a channel stands in the table: the entry and the sample counter 0..3.
struct FlangerPhase {
  uint16_t step = 0;
  uint8_t tick = 0;
};

// The flanger for frames first..first+count-1 of block; before is the buffer before it
// in the ring (the same one when the ring has a single buffer). Advances the phase.
void RunFlanger(FlangerPhase& phase, const int16_t* table, uint16_t tableCount, uint16_t f1, bool mix,
                const int16_t* block, const int16_t* before, int first, int count, int16_t* out);

// The flanger of one engine: its sine table (in memory the engine's owner reserved), built
// when F2 or F3 change, and each channel's place in it, which only the output stage moves.
class Flanger {
 public:
  explicit Flanger(int16_t* table) : table(table) {}

  // The table from F2 and F3; the phases are left as they are.
  void BuildTable(const SettingsRecord& settings);
  // Both channels back to the table's first entry; the sample counters run on.
  void ResetSteps();
  // RunFlanger for the channel's phase with the settings' F1 and F4.
  void Run(const SettingsRecord& settings, Channel c, const int16_t* block, const int16_t* before, int first,
           int count, int16_t* out);

  const int16_t* Table() const { return table; }
  uint16_t Count() const { return count; }

 private:
  int16_t* table;
  uint16_t count = 0;
  FlangerPhase phase[2];  // left, right
};
