#include "shell/SaverLoop.h"

#include "effects/EffectSteps.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"
#include "shell/ShellState.h"

namespace {

constexpr int kPreviewFrames = 50;

void PollOneMessage(MSG& message) {
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void RunFrameSteps(CMyScreenImage& image) {
  // nbCycles is read afresh each frame: a message handled this frame may
  // have changed it. Nothing runs between the steps themselves (one thread,
  // no dispatch), so one batch of that many steps is the same as reading it
  // before each step.
  RunEffectSteps(image, g_drawRegion, g_settings, g_settings.nbCycles);
}

}  // namespace

WPARAM RunSaverLoop(SaverMode /*mode*/) {
  CMyScreenImage image;
  image.Capture();
  // The effects sample within the region less its last column and row.
  g_drawRegion.width -= 1;
  g_drawRegion.height -= 1;

  int previewCountdown = kPreviewFrames;
  MSG message{};
  for (;;) {
    PollOneMessage(message);
    if (g_drawRegion.preview) {
      if (previewCountdown == 0) break;
      --previewCountdown;
    }
    if (message.message == WM_DESTROY) break;
    RunFrameSteps(image);
    image.Present();
  }
  return message.wParam;
}
