// The engine's two stages, each over the ring and the settings record, each with the
// effects it runs and their state. When the work is shared by two threads (the render's
// block pipeline), the second thread is handed the block stage alone and the caller keeps
// the rest of the engine, so the types say who touches what:
//
//   block stage  (either thread): DL/DR volume, karaoke, phase, equaliser, over the samples
//                of one buffer, in place; owns the equaliser's designs and history.
//   output stage (the caller):    flanger -> echo mix -> clamp, reading the ring; owns the
//                flanger's table and phases; each block's echo taps travel with its view.
//
// A buffer is worked on by one stage at a time: the pipeline hands a block to the block
// stage after it is loaded and to the output stage after the block stage is done with it,
// and loads no block into a buffer the output stage still reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "effects/echo.h"
#include "effects/equaliser.h"
#include "effects/flanger.h"
#include "effects/ring.h"
#include "host/vector_level.h"

// What the output stage works from for one block: its buffer and its echo taps.
struct BlockView {
  int current = 1;  // the buffer of the block; the flanger also reads the one before it
  EchoTaps taps;
};

class BlockStage {
 public:
  BlockStage(const SettingsRecord& settings, DelayRing& ring) : settings(settings), ring(ring) {}

  // Steps 1..5 over buffer 1..count: DL, DR, karaoke, LP, RP.
  void ApplySampleSteps(int buffer);
  // Step 8, the equaliser, when it is on.
  void Equalise(int buffer);
  // Both, for a block whose taps need no poll in between.
  void Process(int buffer) {
    ApplySampleSteps(buffer);
    Equalise(buffer);
  }

  Equaliser equaliser;
  VectorLevel vectors = ProcessorVectorLevel();

 private:
  const SettingsRecord& settings;
  DelayRing& ring;  // the samples of the buffer it is given
};

class OutputStage {
 public:
  OutputStage(const SettingsRecord& settings, const DelayRing& ring, int16_t* flangerTable)
      : flanger(flangerTable), settings(settings), ring(ring) {}

  // Frames first..first+count-1 of a channel of the block, to out[0], out[stride], ...;
  // each channel's frames are taken in order, and blocks in the order they were loaded.
  void Finish(BlockView& block, Channel channel, int first, int count, int16_t* out, ptrdiff_t stride);

  Flanger flanger;
  VectorLevel vectors = ProcessorVectorLevel();

 private:
  const SettingsRecord& settings;
  const DelayRing& ring;  // read only
};
