// The effects engine: turns the samples of a track into processed 16-bit stereo, one block
// of 8192 frames at a time, for every audio path (the F10 render, real-time playback, a
// batch render). Each owner holds its own engine; several may run at once in different
// threads, each over its own memory, track file and settings record.
//
//   track file --LoadBlock--> ring buffer nextBuffer (16-bit stereo, in place)
//     block stage (ProcessBlock): DL/DR volume, karaoke, phase, place the echo taps,
//                                 poll hook, equaliser
//     output stage (FinishSample[s]), left channel then right:
//                                 flanger -> echo mix (taps read the ring) -> clamp
//
// Settings are read from the record the engine is given, at the moment of use: a change
// made by the poll hook applies from that point on. Work that depends on settings alone
// (equaliser coefficients, the flanger table) is redone only by DesignBand and
// BuildFlangerTable, which whoever changes those settings calls.
//
// Responsible for: the ring and nextBuffer, loading blocks, the block just loaded (its
// buffer and echo taps), and the two stages (stages.h) with the effects they own. Not
// for: the card's voices (playback), the output file (the render).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "config/settings.h"
#include "effects/flanger.h"
#include "effects/ring.h"
#include "effects/stages.h"
#include "wav/wav_header.h"

class DosFile;

constexpr size_t RenderBufferBytes = EngineBlockBytes;  // one output block, interleaved
constexpr size_t RenderBufferSamples = RenderBufferBytes / sizeof(int16_t);

// The memory an engine works in, reserved by its owner: buffers[0..count-1] are ring
// buffers 1..count, flangerTable holds FlangerTableEntries entries. The engine never
// allocates; the memory must outlive it.
struct EngineMemory {
  DelayBuffer* const* buffers = nullptr;
  int count = 0;  // 1..MaxDelayBuffers
  int16_t* flangerTable = nullptr;
};

// Engine memory of its own, for an owner that reserved none at start-up (a batch worker,
// a test). Zeroed, as the engine expects its state to start.
class OwnedEngineMemory {
 public:
  explicit OwnedEngineMemory(int bufferCount = MaxDelayBuffers);
  EngineMemory Memory() const { return {pointers.get(), count, table.get()}; }

 private:
  int count;
  std::unique_ptr<DelayBuffer[]> buffers;
  std::unique_ptr<DelayBuffer*[]> pointers;
  std::unique_ptr<int16_t[]> table;
};

// Where the blocks come from: an open track file, read from wherever its position stands
// (moving the position moves the audio), its sample format, and its sample rate, which is
// the rate the equaliser is designed for.
struct TrackSource {
  DosFile* file = nullptr;
  WavKind kind = WavKind::Stereo16;
  uint32_t rate = 44100;
};

enum class LoadMode : uint8_t { Read, Silence };

class EffectsEngine {
 public:
  EffectsEngine(const SettingsRecord& settings, const EngineMemory& memory);
  EffectsEngine(const EffectsEngine&) = delete;
  EffectsEngine& operator=(const EffectsEngine&) = delete;

  // --- the track ----------------------------------------------------------------------
  // Points the engine at a track (again after a track switch). Sets the design rate to
  // the track's; the caller designs the bands anew (DesignAllBands).
  void SetSource(const TrackSource& source);
  const TrackSource& Source() const { return source; }
  // The rate DesignBand uses: the track's, or 44100 while the filter display measures.
  void SetDesignRate(uint32_t fs) { designRate = fs; }
  uint32_t DesignRate() const { return designRate; }

  // --- the block path, in calling order -------------------------------------------------
  // Zeroes every ring buffer (history prefixes included), the equaliser history and both
  // flanger steps. nextBuffer and the flanger ticks run on.
  void Reset();
  // Loads the next block into buffer nextBuffer, converting the track's format (silence:
  // zeros), advances nextBuffer and runs ProcessBlock. Returns the source bytes that went
  // into the block (EngineBlockBytes for silence); a short read leaves the rest silent.
  // poll, when given, is called at step 7 of the block stage (playback polls its panel
  // there); what it changes applies to this block's equaliser.
  uint32_t LoadBlock(LoadMode mode, const std::function<void()>& poll = {});
  // The block stage over buffer 1..count, in place, in this order: DL, DR, karaoke, LP, RP,
  // the echo taps placed, poll (when given), the equaliser.
  void ProcessBlock(int buffer, const std::function<void()>& poll = {});
  // Places tap 1..6 for the block just loaded: del x 44 frames before its frame 0.
  void LocateEchoTap(int tap);
  // The output stage for frame j of the block just loaded: flanger, echo mix, clamp. Each
  // channel's frames are taken in order 0..8191, the left channel's before the right's.
  // The clamp is the echo mix's: with EC on every output sample lies within
  // -32767..32767; with it off the sample is the flanger's, or with FC off too the block
  // stage's as it stands in the ring, and -32768 from the track may pass through.
  int16_t FinishSample(Channel channel, int j);
  // The same for frames first..first+count-1 in one call, results to out[0], out[stride],
  // ...: exactly what as many FinishSample calls give, state included.
  void FinishSamples(Channel channel, int first, int count, int16_t* out, ptrdiff_t stride);

  // For an owner that overlaps blocks and has no poll (the render's block pipeline): the
  // same work as LoadBlock(mode, false) in two parts. LoadAndPlaceTaps loads the next block
  // and places its echo taps (block-stage step 6, which needs no sample); the rest of the
  // block stage is SampleStage().Process(buffer), run for the blocks in the order they were
  // loaded, on whichever thread holds the sample stage. LoadedBlock is the output stage's
  // view of the block just loaded, which FinishSamples(view, ...) works from while further
  // blocks are loaded and processed. While block i is being output, blocks up to i +
  // LoadAheadLimit() may be loaded: a later one would go into a buffer that block i's
  // flanger or echo taps still read. The flanger's phases move only in FinishSamples, so
  // views are finished in order.
  using BlockView = ::BlockView;
  uint32_t LoadAndPlaceTaps(LoadMode mode);
  BlockStage& SampleStage() { return blockStage; }
  const BlockView& LoadedBlock() const { return view; }
  int LoadAheadLimit() const;
  void FinishSamples(BlockView& block, Channel channel, int first, int count, int16_t* out, ptrdiff_t stride);

  // --- work that depends on settings alone ---------------------------------------------
  // Designs band 1..6 from its Q setting for DesignRate(); a band of type 0 keeps its last
  // design.
  void DesignBand(int band);
  void DesignAllBands();
  // The flanger's sine table from F2 and F3; steps and ticks are left as they are.
  void BuildFlangerTable();

  // --- the filter display ----------------------------------------------------------------
  // Peak absolute output of the left chain for a sine of peak 8192 at f Hz (at 44100 Hz),
  // measured in buffer nextBuffer, whose contents are lost.
  int16_t ProbeResponse(uint16_t frequency);
  void ClearEqHistory();

  // --- the vector unit ------------------------------------------------------------------
  // The level the sample loops are built for: the processor's, or one it offers that a
  // test or a fuzzer picks. The results are the same at every level.
  void SetVectorLevel(VectorLevel level);
  VectorLevel Vectors() const { return blockStage.vectors; }

  // --- state, for tests and diagnostics -----------------------------------------------------
  int BufferCount() const { return ring.Count(); }
  int NextBuffer() const { return nextBuffer; }
  int CurrentBuffer() const { return view.current; }  // the block just loaded
  DelayBuffer& Buffer(int b) { return ring.Buffer(b); }
  const BandCoefficients& Coefficients(int band) const { return blockStage.equaliser.Coefficients(band); }
  const EqSlot& Slot(int slot) const { return blockStage.equaliser.Slot(slot); }
  int FlangerCount() const { return outputStage.flanger.Count(); }
  const int16_t* FlangerTable() const { return outputStage.flanger.Table(); }

 private:
  // Steps 1..3 of LoadBlock: the next buffer becomes the current one and is filled.
  uint32_t LoadNext(LoadMode mode);
  void FillBlock(LoadMode mode, DelayBuffer& block, uint32_t& bytes);

  const SettingsRecord& settings;
  // the track
  TrackSource source;
  uint32_t designRate = 44100;
  // the ring and the loader's place in it
  DelayRing ring;
  int nextBuffer = 1;
  BlockView view;  // the block just loaded
  // the stages, with the effects' state
  BlockStage blockStage;
  OutputStage outputStage;
};
