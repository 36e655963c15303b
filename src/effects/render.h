// Rendering a track through the effects engine into a new 16-bit stereo WAV file at the
// track's rate: the offline twin of playback. F10 in the main view is SaveWavWithEffects;
// any other owner (a batch render) calls RenderToWav with its own engine.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "effects/engine.h"
#include "wav/wav_header.h"

enum class RenderStatus : uint8_t {
  Done,           // the file is complete under its name
  NoName,         // F10 only: the name input ended with Esc or was empty; nothing happened
  Aborted,        // stopped on request; no file was left, an older one stays as it was
  CreateFailed,   // the output file could not be created (or the engine has no open track)
  WriteFailed,    // a write failed (a full disk); no file was left, an older one stays
};

// Called after each group of four blocks with the progress 0..100; returning false aborts.
using RenderProgress = std::function<bool(int percent)>;

// Renders the engine's source track from the start of its sample data (byte 44) to its
// end, plus the silent group that carries the echo and flanger tails, into outName
// through a temporary that replaces outName only when complete. trackHeader is the track's
// header as read; the output's is a copy made 16-bit stereo with the sizes filled in.
// renderBuffer holds RenderBufferSamples: a block's two channels, before they are
// interleaved into the file's bytes. With parallel the engine's work is shared with a
// second thread, which the render starts and ends (the result is the same); the caller's
// thread calls progress.
RenderStatus RenderToWav(EffectsEngine& engine, const WavHeader& trackHeader, std::string_view outName,
                         const RenderProgress& progress, int16_t* renderBuffer, bool parallel = true);

// F10: asks for the file name, renders with the progress box (Esc aborts) and reports
// CreateFailed and WriteFailed in a message box ("File write error !!!"). The caller
// redraws its screen.
RenderStatus SaveWavWithEffects(EffectsEngine& engine, const WavHeader& trackHeader, int16_t* renderBuffer);
