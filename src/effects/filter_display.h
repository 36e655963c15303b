// F3, "Show Filter": the measured response of the left equaliser chain from 20 Hz to
// 10 kHz, one probe a screen column, on a dB grid.
#pragma once
#include <cstdint>

#include "effects/engine.h"

// Designs the bands for 44100 Hz, sweeps, and designs them again for the track's rate
// when it ends. Returns the last key read during the sweep (0 when none); Esc ends the
// sweep at once, any other key is consumed and the sweep goes on. After a complete sweep
// it waits for a key without reading it.
uint8_t ShowFilter(EffectsEngine& engine);
