// The four sample formats a track may hold, decoded to 16-bit samples per channel: 8-bit
// samples are unsigned around 128 and move to the high byte, a mono sample goes to both
// channels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/vector_level.h"
#include "wav/wav_header.h"

// Bytes that frames of the kind take in the file.
size_t EncodedBytes(WavKind kind, int frames);
// The byte that decodes to silence (0 for 16-bit, 0x80 for 8-bit data): what a short
// read's unfilled rest is set to.
uint8_t SilenceByte(WavKind kind);
// Decodes frames of raw data into left[0..frames-1] and right[0..frames-1], with the
// processor's vector unit or a level it offers.
void DecodeFrames(WavKind kind, const uint8_t* raw, int frames, int16_t* left, int16_t* right,
                  VectorLevel level = ProcessorVectorLevel());
