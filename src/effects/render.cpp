#include "effects/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "effects/block_pipeline.h"
#include "host/files.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "host/vector_level.h"
#include "ui/colours.h"
#include "ui/input_line.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace {

constexpr int BlocksPerGroup = 4;

// Progress 0..100: how far the read position stands in the track's RIFF size. A header
// that states no size, or less than the file holds, shows a full bar rather than one
// running out of its field.
int Percent(uint64_t position, uint32_t riffSize) {
  if (riffSize == 0) return 100;
  const double p = std::nearbyint(100.0 * static_cast<double>(position) / riffSize);
  return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

VECTOR_BODY void Interleave(int16_t* __restrict frames, const int16_t* __restrict left,
                            const int16_t* __restrict right, int count) {
  for (int i = 0; i < count; ++i) {
    frames[2 * i] = left[i];
    frames[2 * i + 1] = right[i];
  }
}

// One render's groups: each block through the block stage (its sample work on the other
// core, blocks ahead), then both channels' output stage into the render buffer, and from
// there interleaved into the file's next bytes. The file is written a group at a time,
// whole pages from the file's start (the header shares the first group's pages), straight
// from where the frames are interleaved: fewer, larger writes, each filling the page cache's
// pages whole, and no copy in between.
class GroupRenderer {
 public:
  static constexpr size_t ChunkBytes = BlocksPerGroup * RenderBufferBytes;

  GroupRenderer(EffectsEngine& engine, ReplacingFile& out, int16_t* renderBuffer, bool parallel)
      : engine(engine),
        out(out),
        left(renderBuffer),
        right(renderBuffer + EngineBlockFrames),
        chunk(new int16_t[(ChunkBytes + WavHeaderBytes + RenderBufferBytes) / sizeof(int16_t)]),
        pipeline(engine, parallel) {}

  // The header, as the file's first bytes.
  void Start(const WavHeader& header) {
    std::memcpy(chunk.get(), header.bytes.data(), WavHeaderBytes);
    filled = WavHeaderBytes;
    produced = WavHeaderBytes;
  }

  // Four blocks; false when a write failed. total gets the source bytes read, position
  // the track's read position after them.
  bool RenderGroup(uint32_t& total, uint64_t& position) {
    total = 0;
    for (int k = 0; k < BlocksPerGroup; ++k) {
      BlockPipeline::Block& block = pipeline.Next();
      total += block.bytes;
      position = block.position;
      engine.FinishSamples(block.view, Channel::Left, 0, EngineBlockFrames, left, 1);
      engine.FinishSamples(block.view, Channel::Right, 0, EngineBlockFrames, right, 1);
      // The header's sizes are 32 bits: a longer file could not be described.
      if (produced + RenderBufferBytes > MaxWavFileBytes) return false;
      // The header's 44 bytes keep every sample's two bytes together.
      AtVectorLevel<Interleave>(engine.Vectors(), chunk.get() + filled / sizeof(int16_t),
                                static_cast<const int16_t*>(left), static_cast<const int16_t*>(right),
                                EngineBlockFrames);
      filled += RenderBufferBytes;
      produced += RenderBufferBytes;
    }
    if (filled < ChunkBytes) return true;
    if (!out.Write(chunk.get(), ChunkBytes)) return false;
    filled -= ChunkBytes;
    std::memmove(chunk.get(), reinterpret_cast<const uint8_t*>(chunk.get()) + ChunkBytes, filled);
    return true;
  }

  // What is left after the last whole group.
  bool Finish() { return out.Write(chunk.get(), filled); }

 private:
  EffectsEngine& engine;
  ReplacingFile& out;
  int16_t* left;   // a block's channels before they are interleaved: the render buffer
  int16_t* right;
  std::unique_ptr<int16_t[]> chunk;  // the file's next bytes
  size_t filled = 0;                 // bytes in chunk
  uint64_t produced = 0;             // bytes of the file so far
  BlockPipeline pipeline;
};

// The output's header: the track's, made 16-bit stereo at the track's rate.
WavHeader OutputHeader(WavHeader header) {
  header.SetStereo16();
  return header;
}

}  // namespace

RenderStatus RenderToWav(EffectsEngine& engine, const WavHeader& trackHeader, std::string_view outName,
                         const RenderProgress& progress, int16_t* renderBuffer, bool parallel) {
  DosFile* track = engine.Source().file;
  if (!track || !track->IsOpen()) return RenderStatus::CreateFailed;
  track->Seek(WavHeaderBytes);
  engine.Reset();
  ReplacingFile out;
  if (!out.Create(outName)) return RenderStatus::CreateFailed;
  // Abandoning `out` removes the temporary: an older file of the name stays as it was.
  {
    GroupRenderer renderer(engine, out, renderBuffer, parallel);
    renderer.Start(trackHeader);
    bool ended = false;
    do {
      uint32_t total = 0;
      uint64_t position = 0;
      if (!renderer.RenderGroup(total, position)) return RenderStatus::WriteFailed;
      // The group whose reads found nothing is written too: the echo and flanger tails.
      ended = total == 0;
      if (!progress(Percent(position, trackHeader.RiffSize()))) return RenderStatus::Aborted;
    } while (!ended);
    if (!renderer.Finish()) return RenderStatus::WriteFailed;
  }
  if (!WriteFinalWavHeader(out, OutputHeader(trackHeader)) || !out.Commit()) return RenderStatus::WriteFailed;
  return RenderStatus::Done;
}

// --- F10 -------------------------------------------------------------------------------------

namespace {

// Where the file-name box stands.
constexpr int NameBoxY = 140;
// The progress box, its bar field, the bar and the scale below it.
constexpr int ProgressX = 200, ProgressY = 200, ProgressW = 240, ProgressH = 70;
constexpr int FieldX = 219, FieldY = 219, FieldW = 202, FieldH = 22;
constexpr int BarLeft = 220, BarTop = 220, BarBottom = 240, BarPixelsPerPercent = 2;
constexpr int TickTop = 246, TickBottom = 250, TickPitch = 20, TickCount = 11;
constexpr int ScaleLabelY = 256;

void DrawProgressBox() {
  DrawTitledBox(ProgressX, ProgressY, ProgressW, ProgressH, Colour::Grey, Colour::LightGrey, Colour::DarkGrey,
                " Progress ");
  DrawBox(FieldX, FieldY, FieldW, FieldH, Colour::Grey, Colour::DarkGrey, Colour::LightGrey);
  SetColor(Colour::LightGrey);
  for (int k = 0; k < TickCount; ++k) Line(BarLeft + TickPitch * k, TickTop, BarLeft + TickPitch * k, TickBottom);
  DrawText(216, ScaleLabelY, Colour::White, WithShadow, "0");
  DrawText(312, ScaleLabelY, Colour::White, WithShadow, "50");
  DrawText(408, ScaleLabelY, Colour::White, WithShadow, "100");
  SetFillStyle(FillStyle::Solid, Colour::Blue);
}

// Draws the bar and reads one waiting key: false when it is Esc.
bool ShowProgress(int percent) {
  MouseHide();
  Bar(BarLeft, BarTop, BarLeft + BarPixelsPerPercent * percent, BarBottom);
  MouseShow();
  return !KeyPressed() || ReadKey() != Key::Esc;
}

}  // namespace

RenderStatus SaveWavWithEffects(EffectsEngine& engine, const WavHeader& trackHeader, int16_t* renderBuffer) {
  // The name is typed as DOS text.
  std::string name;
  if (!AskFileName(NameBoxY, Colour::LightGrey, Colour::DarkGrey, "", name, TextEncoding::Dos) || name.empty()) {
    return RenderStatus::NoName;
  }
  MouseHide();
  DrawProgressBox();
  MouseShow();
  // A second thread pays only where there is a second core to run it.
  const bool parallel = std::thread::hardware_concurrency() > 1;
  const RenderStatus status = RenderToWav(engine, trackHeader, name, ShowProgress, renderBuffer, parallel);
  if (status == RenderStatus::CreateFailed || status == RenderStatus::WriteFailed) MessageBox("File write error !!!");
  return status;
}
