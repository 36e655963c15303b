#include "effects/render.h"

#include <algorithm>
#include <cmath>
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
// core, blocks ahead), then both channels' output stage into the render buffer,
// interleaved, appended to the file.
class GroupRenderer {
 public:
  GroupRenderer(EffectsEngine& engine, ReplacingFile& out, int16_t* renderBuffer, bool parallel)
      : engine(engine), out(out), frames(renderBuffer), pipeline(engine, parallel) {}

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
      AtVectorLevel<Interleave>(engine.Vectors(), frames, static_cast<const int16_t*>(left),
                                static_cast<const int16_t*>(right), EngineBlockFrames);
      // The header's sizes are 32 bits: a longer file could not be described.
      if (out.Written() + RenderBufferBytes > MaxWavFileBytes) return false;
      if (!out.Write(frames, RenderBufferBytes)) return false;
    }
    return true;
  }

 private:
  EffectsEngine& engine;
  ReplacingFile& out;
  int16_t* frames;
  int16_t left[EngineBlockFrames];
  int16_t right[EngineBlockFrames];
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
  if (!out.Write(trackHeader.bytes.data(), WavHeaderBytes)) return RenderStatus::WriteFailed;
  {
    GroupRenderer renderer(engine, out, renderBuffer, parallel);
    bool ended = false;
    do {
      uint32_t total = 0;
      uint64_t position = 0;
      if (!renderer.RenderGroup(total, position)) return RenderStatus::WriteFailed;
      // The group whose reads found nothing is written too: the echo and flanger tails.
      ended = total == 0;
      if (!progress(Percent(position, trackHeader.RiffSize()))) return RenderStatus::Aborted;
    } while (!ended);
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
