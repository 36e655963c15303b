// The sound device: 16-bit stereo frames that the device's own thread pulls as it needs them.
#pragma once
#include <cstdint>
#include <string>

// Runs on the device's thread: fill `frames` frames, left then right, at out.
using AudioPull = void (*)(void* user, int16_t* out, int frames);

// Opens and starts the default sound device at rateHz, 16-bit stereo, in buffers of
// bufferFrames. Returns the frames per buffer the device pulls, or 0 when no device can be
// opened; error then says why.
int OpenAudioOutput(int rateHz, int bufferFrames, AudioPull pull, void* user, std::string& error);

// Stops and closes the device; no pull runs once this returns. Harmless when none is open.
void CloseAudioOutput();
