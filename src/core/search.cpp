#include "core/search.h"

#include <cstdio>

#include "core/main_loop.h"
#include "host/input.h"
#include "host/keys.h"
#include "host/screen.h"
#include "ui/colours.h"
#include "ui/input_line.h"
#include "ui/toolkit.h"
#include "wav/track.h"

std::string levelText;

namespace {

constexpr int32_t FullScale = 32767;
constexpr int32_t MaxLevel = 32767;

// Progress in the bottom-left corner, in a cleared clipping viewport.
void ShowSearchPercent(uint32_t p, uint32_t lastBlock) {
  MouseHide();
  SetViewPort(0, 470, 70, 479, true);
  ClearViewPort();
  DrawText(6, 2, Colour::Yellow, NoShadow, SearchPercentText(p, lastBlock));
  SetFullScreenViewPort();
  MouseShow();
}

// True when the key read was Esc; any other key waiting is taken and ignored.
bool EscWaiting() { return KeyPressed() && ReadKey() == Key::Esc; }

void DrawLevelBox() {
  DrawBox(200, 200, 220, 18, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
  DrawText(206, 206, Colour::White, WithShadow, "Level (0 - 32767) : ");
}

bool BlockReaches(int32_t level) {
  for (const StereoFrame& f : SampleBlock) {
    if (SampleMagnitude(f.left) >= level || SampleMagnitude(f.right) >= level) return true;
  }
  return false;
}

}  // namespace

std::string SearchPercentText(uint32_t p, uint32_t lastBlock) {
  // A track of one block is whole once its only block is scanned: 100 %.
  double percent = lastBlock == 0 ? 100.0 : static_cast<double>(p) / lastBlock * 100.0;
  char text[32];
  std::snprintf(text, sizeof text, "%6.2f%%", percent);
  return text;
}

void SearchMaxPeak() {
  TotMaxPeaks = 0;
  int32_t best = 0;
  uint32_t bestBlock = 0;
  const uint32_t lastBlock = CurrentTrack.lastBlock;
  bool stopped = false;
  for (uint32_t p = 0; p <= lastBlock && !stopped; ++p) {
    ShowSearchPercent(p, lastBlock);
    ReadBlock(static_cast<int32_t>(p));
    for (const StereoFrame& f : SampleBlock) {
      int32_t left = SampleMagnitude(f.left), right = SampleMagnitude(f.right);
      if (left > best) {
        best = left;
        bestBlock = p;
      }
      if (right > best) {
        best = right;
        bestBlock = p;
      }
      TotMaxPeaks += (right >= FullScale) + (left >= FullScale);
    }
    stopped = EscWaiting();
  }
  CurrentTrack.position = static_cast<int32_t>(bestBlock);
}

int32_t AskLevel() {
  for (;;) {
    DrawLevelBox();
    std::string text = InputLine(366, 206, levelText, 5, Colour::Grey, Colour::White, Colour::DarkGrey);
    if (inputKind != InputInteger) return -1;
    levelText = text;
    // A lone "-" does not convert and counts as 0.
    long level = std::strtol(text.c_str(), nullptr, 10);
    if (level < 0 || level > MaxLevel) continue;
    // The empty box with "WAIT..." stays while the search runs.
    DrawBox(200, 200, 220, 18, Colour::Grey, Colour::LightGrey, Colour::DarkGrey);
    DrawText(290, 206, Colour::White, WithShadow, "WAIT...");
    return static_cast<int32_t>(level);
  }
}

void SearchLevel(int32_t level) {
  if (level == -1) return;
  const int64_t lastBlock = CurrentTrack.lastBlock;
  int64_t p = static_cast<int64_t>(CurrentTrack.position) + 1;
  bool found = false;
  while (p <= lastBlock) {
    ReadBlock(static_cast<int32_t>(p));
    if (BlockReaches(level)) {
      found = true;
      break;
    }
    if (KeyPressed()) {
      // Esc gives up with the cursor on the last block looked at; other keys are dropped
      // and the block is looked at again.
      if (ReadKey() == Key::Esc) {
        found = true;
        --p;
        break;
      }
    } else {
      ++p;
    }
  }
  CurrentTrack.position = static_cast<int32_t>(found ? p : lastBlock);
  mainKey = Key::Enter;
}
