#include "shell/SaverLoop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/EffectSteps.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

namespace {

constexpr int kPreviewFrames = 50;

// The region is in screen coordinates; the picture starts at the virtual
// screen's corner, which lies left of or above (0, 0) on some desks. A host
// far off the screen stays far off (the steps drop such writes) rather than
// wrapping round into the picture.
DrawRegion RegionInPicture(const CMyScreenImage& image) {
  const auto moved = [](int32_t at, int origin) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} - origin, INT32_MIN, INT32_MAX));
  };
  DrawRegion region = g_drawRegion;
  region.x0 = moved(region.x0, image.PictureX());
  region.y0 = moved(region.y0, image.PictureY());
  return region;
}

void PollOneMessage(MSG& message) {
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Runs the frame's steps; false when the run turned out to be ending before
// they were all done (the frame is then not to be presented). nbCycles is
// read afresh each frame: a message handled this frame may have changed it.
// Blocks of steps leave exactly what one batch of them would, and nothing is
// handled between them, so a frame that completes is the same picture as
// one run in one go.
bool RunFrameSteps(CMyScreenImage& image, SaverMode mode) {
  return RunEffectStepsUnlessEnding(image, RegionInPicture(image), g_settings, g_settings.nbCycles,
                                    [mode] { return RunIsEnding(mode); });
}

// VITRASCOPE_TEST_FRAMES=N (tests only): the picture is held once N frames
// have been presented, so that a test can compare the screen with the
// offline melt of as many frames. -1 when unset.
long TestFrameLimit() {
  const char* text = std::getenv("VITRASCOPE_TEST_FRAMES");
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long frames = std::strtol(text, &end, 10);
  return *end == '\0' && frames >= 0 ? frames : -1;
}

// Held: the last frame stays on the screen and only messages are handled,
// waiting for them rather than spinning.
void WaitWhileHeld() {
  MSG pending{};
  if (!PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
}

}  // namespace

WPARAM RunSaverLoop(SaverMode mode) {
  CMyScreenImage image;
  image.Capture();
  // A preview's pixels are all in its host; other windows keep theirs.
  if (g_drawRegion.preview) {
    image.PresentOnly(g_drawRegion.x0, g_drawRegion.y0, g_drawRegion.width, g_drawRegion.height);
  }
  // The effects sample within the region less its last column and row.
  g_drawRegion.width -= 1;
  g_drawRegion.height -= 1;

  int previewCountdown = kPreviewFrames;
  const long frameLimit = TestFrameLimit();
  long frames = 0;
  MSG message{};
  for (;;) {
    PollOneMessage(message);
    if (g_drawRegion.preview) {
      if (previewCountdown == 0) break;
      --previewCountdown;
    }
    if (message.message == WM_DESTROY) break;
    if (frameLimit >= 0 && frames >= frameLimit) {
      WaitWhileHeld();
      continue;
    }
    // An unfinished frame is dropped; the next turn handles the messages
    // that end the run, one a turn as always.
    if (RunFrameSteps(image, mode)) {
      image.Present();
      ++frames;
    }
  }
  return message.wParam;
}
