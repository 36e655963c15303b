// Real-time playback of the current track through the card: the effects engine fills the
// card's memory one half at a time while fourteen looping voices play it, and the control
// panel is polled while the loop waits and while it fills. One Playback plays one track
// through the program's engine and owns its panel.
#pragma once
#include <cstdint>
#include <functional>

#include "effects/engine.h"
#include "panel/panel.h"

class Playback {
 public:
  // The engine reads the current track (its source is set when a track is loaded).
  Playback(PanelMemory& panelMemory, EffectsEngine& engine);

  // Plays from the track file's read position. True when the track's data ended; false
  // when the panel stopped it or there is no card (the driver's text is shown then).
  bool PlayTrack();
  // Four blocks of the engine into half 0 or 1 of both channel areas of the card's memory;
  // the source bytes read for them.
  uint32_t StreamHalf(int half, LoadMode mode);

  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  Panel& ThePanel() { return panel; }
  EffectsEngine& Engine() { return engine; }

 private:
  uint32_t LaggingPosition(uint32_t voice0);
  uint32_t SamplesUntilFree(int half);
  void WaitForHalf(int half);
  void StartVoices();
  void ShowIdleCount();
  void ShowSlowWarning();
  void ShowPlayingLabel();
  void PlayOut();
  // The voices ramp down to silence before they are stopped, so that a stop does not click.
  void FadeOut();

  EffectsEngine& engine;
  Panel panel;
  // What the engine calls in each block's stage: the panel's poll, given at each load.
  const std::function<void()> pollPanel = [this] { panel.Poll(); };
  PanelMemory& memory;
  uint8_t fillHalf = 0;
  // The Idx box: how long the loop waited for the card before this fill, in milliseconds;
  // 0 (and the slow warning) when the half was already free. On the virtual clock it
  // counts the 1-ms steps of the wait; on the real clock, the time from the wait's start
  // to its end, rounded up to a whole millisecond (held at 65535).
  uint16_t idleCount = 0;
  uint8_t playingLabelCount = 0;
};
