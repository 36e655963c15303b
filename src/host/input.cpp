#include "host/input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/backend.h"
#include "host/clock.h"
#include "host/drop.h"
#include "host/input_state.h"
#include "host/keys.h"
#include "host/media_commands.h"
#include "host/mpris_bus.h"
#include "host/runtime.h"
#include "host/screen.h"
#include "host/script.h"

namespace {

// The BIOS type-ahead buffer: a key a slot, an extended key being its 0 and its scan code
// in one slot. A read of an extended key takes the 0 and leaves the scan code waiting.
struct KeySlot {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool complete = true;  // false while an extended key's scan code has yet to arrive
};
KeySlot keyBuffer[KeyBufferSize];
int keyHead = 0, keyCount = 0;
bool scanWaiting = false;  // the 0 of an extended key was read; its scan code comes next
uint8_t waitingScan = 0;

bool KeyWaiting() { return scanWaiting || (keyCount > 0 && keyBuffer[keyHead].complete); }

// Keys and mouse changes that arrived so far: a wait for input ends when this moves.
uint64_t inputEvents = 0;

// The mouse driver: position, held buttons, a latched click, the cursor's show count.
int mouseX = ScreenWidth / 2, mouseY = ScreenHeight / 2;
int heldButtons = 0;
int latchedClick = 0;
int cursorCount = -1;

constexpr uint64_t ScriptGraceUs = 10ull * 60 * 1000 * 1000;
// The longest sleep while the program waits for input: the window's events, the session
// bus and the stop signals end it sooner. Text from an input method may come in only when
// the window's events are looked at.
constexpr int IdlePollMs = 250;

[[noreturn]] void EndForLackOfInput(const char* why) {
  std::fprintf(stderr, "kora: %s\n", why);
  ExitProgram(ExitScriptStuck);
}

// Runs at every key or mouse read and every wait: the window's events, the script's due
// actions and its time limit, and a throttled look at the screen.
void ServiceInput() {
  CheckStopSignal();
  ActiveBackend().PumpEvents(0);
  ServiceMprisBus(false);
  if (ScriptActive()) {
    DeliverDueActions();
    if (ProgramTimeUs() > LastActionStamp() + ScriptGraceUs) {
      EndForLackOfInput("program time ran ten minutes past the end of the input script");
    }
  }
  PresentScreen(false);
}

bool ButtonDown() { return heldButtons != 0 || latchedClick != 0; }

// Blocks until ready() holds. With a script, time moves on to the next action (jumping
// the virtual clock); without one the window's events are awaited, sleeping meanwhile.
template <typename Ready>
void WaitUntil(Ready ready) {
  ServiceInput();
  PresentScreen(true);
  while (!ready()) {
    uint64_t stamp = 0;
    if (ScriptActive()) {
      if (!NextActionStamp(stamp)) {
        if (DropUnreadClick()) continue;
        EndForLackOfInput("the input script is used up and the program waits for input");
      }
      uint64_t now = ProgramTimeUs();
      if (stamp > now) {
        if (GetClockKind() == ClockKind::Virtual) {
          AdvanceVirtualClock(stamp - now);
        } else {
          ActiveBackend().PumpEvents(static_cast<int>(std::min<uint64_t>((stamp - now + 999) / 1000, IdlePollMs)));
        }
      } else if (!ready()) {
        // Due actions wait behind a click the program does not read here: let it go.
        DropUnreadClick();
      }
    } else if (!ActiveBackend().ShowsFrames()) {
      EndForLackOfInput("no input can arrive without a window or an input script");
    } else {
      ActiveBackend().PumpEvents(IdlePollMs);
    }
    ServiceInput();
  }
}

}  // namespace

// --- keyboard --------------------------------------------------------------------------

void PushKey(uint8_t code) {
  ++inputEvents;
  if (keyCount > 0) {
    KeySlot& last = keyBuffer[(keyHead + keyCount - 1) % KeyBufferSize];
    if (!last.complete) {
      last.scan = code;
      last.complete = true;
      return;
    }
  }
  if (keyCount == KeyBufferSize) return;  // a full buffer drops the key, as the BIOS did
  keyBuffer[(keyHead + keyCount) % KeyBufferSize] = KeySlot {code, 0, code != Key::Extended};
  ++keyCount;
}

bool KeyBufferFull() { return keyCount == KeyBufferSize; }

void ClearKeyBuffer() {
  keyHead = keyCount = 0;
  scanWaiting = false;
}

bool KeyPressed() {
  ServiceInput();
  return KeyWaiting();
}

uint8_t ReadKey() {
  if (!KeyWaiting()) WaitUntil(KeyWaiting);
  if (scanWaiting) {
    scanWaiting = false;
    return waitingScan;
  }
  KeySlot slot = keyBuffer[keyHead];
  keyHead = (keyHead + 1) % KeyBufferSize;
  --keyCount;
  if (slot.code == Key::Extended) {
    scanWaiting = true;
    waitingScan = slot.scan;
  }
  return slot.code;
}

// --- mouse -----------------------------------------------------------------------------

void SetMousePosition(int x, int y) {
  ++inputEvents;
  mouseX = std::clamp(x, 0, ScreenWidth - 1);
  mouseY = std::clamp(y, 0, ScreenHeight - 1);
}

void SetMouseButton(int mask, bool down) {
  ++inputEvents;
  if (down) {
    heldButtons |= mask;
    latchedClick |= mask;
  } else {
    heldButtons &= ~mask;
  }
}

void LatchClick(int mask) {
  ++inputEvents;
  latchedClick |= mask;
}
bool ClickUnread() { return latchedClick != 0 && (latchedClick & ~heldButtons) != 0; }
void ForgetClick() { latchedClick = 0; }
void MousePosition(int& x, int& y) {
  x = mouseX;
  y = mouseY;
}

bool MouseReset() {
  cursorCount = -1;
  heldButtons = latchedClick = 0;
  SetMousePosition(ScreenWidth / 2, ScreenHeight / 2);
  return true;
}

void MouseCursorShow() {
  if (cursorCount < 0) ++cursorCount;
}
void MouseCursorHide() { --cursorCount; }
bool MouseCursorVisible() { return cursorCount == 0; }

void MouseGetState(int& x, int& y, int& buttons) {
  ServiceInput();
  x = mouseX;
  y = mouseY;
  buttons = heldButtons | latchedClick;
  latchedClick = 0;
}

void MouseGetPosition(int& x, int& y) {
  x = mouseX;
  y = mouseY;
}

// --- waiting ---------------------------------------------------------------------------

uint64_t ProgramTimeUsForInput() { return ProgramTimeUs(); }

void WaitKeyOrButton() {
  WaitUntil([] { return KeyWaiting() || ButtonDown(); });
}

void WaitKeyButtonOrDrop() {
  WaitUntil([] { return KeyWaiting() || ButtonDown() || DropWaiting() || MediaCommandWaiting(); });
}

void WaitForKey() {
  if (!KeyWaiting()) WaitUntil(KeyWaiting);
}

void Delay(int ms) {
  if (ms <= 0) {
    ServiceInput();
    return;
  }
  if (GetClockKind() == ClockKind::Virtual) {
    AdvanceVirtualClock(static_cast<uint64_t>(ms) * 1000);
    ServiceInput();
    return;
  }
  PresentScreen(ms >= 16);
  uint64_t until = ProgramTimeUs() + static_cast<uint64_t>(ms) * 1000;
  for (;;) {
    uint64_t now = ProgramTimeUs();
    if (now >= until) break;
    int left = static_cast<int>((until - now + 999) / 1000);
    if (ActiveBackend().ShowsFrames() && left > 2) {
      ActiveBackend().PumpEvents(left - 1);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(until - now));
    }
  }
  ServiceInput();
}

void WaitForInputUntil(uint64_t untilUs) {
  uint64_t now = ProgramTimeUs();
  if (GetClockKind() == ClockKind::Virtual) {
    Delay(static_cast<int>(untilUs > now ? (untilUs - now + 999) / 1000 : 0));
    return;
  }
  PresentScreen(true);
  const uint64_t seen = inputEvents;
  ServiceInput();
  uint64_t stamp = 0;
  if (ScriptActive() && NextActionStamp(stamp)) untilUs = std::min(untilUs, stamp);
  now = ProgramTimeUs();
  if (now < untilUs && inputEvents == seen) {
    // One sleep, ended by the first event (a window's, or a call on the session bus); a
    // millisecond late at most, never early.
    ActiveBackend().PumpEvents(static_cast<int>((untilUs - now + 999) / 1000));
  }
  ServiceInput();
}

void Bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
}
