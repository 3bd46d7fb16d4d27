// Saver runs on the offscreen screen for the fault tests: the shell's state
// made as WinMain makes it, the window of the mode, the frame loop driven
// between frames, and what the run left on the screen.
#pragma once

#include <cstring>
#include <functional>

#include "effects/Random.h"
#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/ProcessArguments.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/Settings.h"
#include "shell/SaverClass.h"
#include "shell/SaverLoop.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

namespace fault_run {

// A run still going after this many frames is stopped by the test with a
// WM_DESTROY carrying kStoppedByTest.
constexpr int kGiveUpFrames = 30;
constexpr WPARAM kStoppedByTest = 0x5151;

struct Outcome {
  bool created = false;  // CreateSaverWindow succeeded; nothing ran otherwise
  int frames = 0;        // presents by the frame loop
  WPARAM result = 0;     // RunSaverLoop's
  bool StoppedByTest() const { return result == kStoppedByTest; }
};

// A width x height screen of the fixed pattern and the shell as at start-up;
// `settings` as LoadSettings left them.
inline void Start(int width, int height, const Settings& settings) {
  platform::offscreen::Reset(width, height);
  platform::ClearMessageQueue();
  effects::ResetRand();
  g_settings = settings;
  g_drawRegion = DrawRegion{};
  g_cursor = CursorRecord{};
  std::strcpy(g_title, "Vitrascope");
  std::strcpy(g_className, "VITRASCOPE");
  RegisterSaverClass();
}

// Creates the window of `mode` and runs the frame loop; afterFrame(n) acts
// after the loop's n-th present. A preview needs the host declared and the
// arguments set (Preview below).
inline Outcome Run(SaverMode mode, const std::function<void(int frame)>& afterFrame = nullptr,
                   int giveUpFrames = kGiveUpFrames) {
  Outcome outcome;
  outcome.created = CreateSaverWindow(mode) == 1;
  if (!outcome.created) return outcome;
  const int before = platform::offscreen::PresentCount();
  platform::offscreen::SetPresentHook([&](int presents) {
    const int frame = presents - before;
    if (afterFrame) afterFrame(frame);
    if (frame == giveUpFrames) PostMessageA(nullptr, WM_DESTROY, kStoppedByTest, 0);
  });
  outcome.result = RunSaverLoop(mode);
  platform::offscreen::SetPresentHook(nullptr);
  outcome.frames = platform::offscreen::PresentCount() - before;
  return outcome;
}

// A preview in a host window of rectangle `host`: "/p 4711".
inline Outcome Preview(const RECT& host,
                       const std::function<void(int frame)>& afterFrame = nullptr) {
  constexpr uintptr_t kHost = 4711;
  platform::offscreen::AddForeignWindow(kHost, host);
  static char program[] = "vitrascope";
  static char previewSwitch[] = "/p";
  static char handle[] = "4711";
  static char* argv[] = {program, previewSwitch, handle, nullptr};
  platform::SetProcessArguments(3, argv);
  // The preview's own 50 frames end it; the test only steps in after more.
  const Outcome outcome = Run(kModePreview, afterFrame, 60);
  platform::SetProcessArguments(0, nullptr);
  return outcome;
}

// Pixels of the screen that differ from the pattern Reset painted.
inline int ChangedPixels() {
  const platform::offscreen::Screen& screen = platform::offscreen::GetScreen();
  int changed = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.At(x, y) != platform::offscreen::PatternPixel(x, y)) ++changed;
    }
  }
  return changed;
}

}  // namespace fault_run
