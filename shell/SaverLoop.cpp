#include "shell/SaverLoop.h"

#include "effects/EffectStep.h"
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
  // nbCycles is read again before every step: a message handled this frame
  // may have changed it.
  for (int32_t count = 0; count < g_settings.nbCycles; ++count) {
    EffectStep(image, g_drawRegion, g_settings);
  }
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
