// F3, "Show Filter": the measured response of the left equaliser chain from 20 Hz to
// 10 kHz, one probe a screen column, on a dB grid.
#pragma once

#include "effects/engine.h"

// Designs the bands for 44100 Hz, sweeps, and designs them again for the track's rate
// when it ends. A key pressed during the sweep is read: Esc ends the display at once, any
// other key is used up and the sweep goes on. After a complete sweep it waits for a key
// without reading it. The caller draws its screen anew.
void ShowFilter(EffectsEngine& engine);
