/*
 * Supplies the desktop picture from a screenshot, a screen capture or a drawn sample. For a given
 * window, a screenshot is looked up, cut as PlanScreenshot says, read and placed; when screenshots
 * are not allowed, or the lookup or the read fails, a sample sized by MadeUpDesktopSize takes its
 * place. Without a window yet, the whole screen is captured, or a sample of the screen's size is
 * drawn.
 */
#include "hack/HackDesktop.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "hack/DesktopPlan.h"
#include "pixels/PictureRows.h"
#include "sample/SampleDesktop.h"

namespace {

platform::ScreenPicture MadeUpDesktop(int width, int height) {
  // The cast comes before the multiplication so that the product is computed in size_t rather than
  // int.
  std::vector<uint32_t> sample(static_cast<size_t>(width) * height);
  sample::DrawSampleDesktop(sample.data(), width, width, height);
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  platform::WordsToPicture(sample.data(), width, width, height, picture.bits.data(), width, height);
  return picture;
}

// `part` copied into a black picture width x height at `at` (or itself,
// when it is the whole picture).
platform::ScreenPicture Placed(platform::ScreenPicture part, POINT at, int width, int height) {
  // Comparing sizes is enough: PlanScreenshot plans a part as large as the picture only when
  // nothing was clipped, and then `at` is 0, 0.
  if (part.width == width && part.height == height) return part;
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  platform::CopyPicture(part.bits.data(), part.width, part.height, picture.bits.data(), width,
                        height, at.x, at.y);
  return picture;
}

bool ReadScreenshot(platform::x11::ForeignDisplay& display, uintptr_t nativeId,
                    const platform::ForeignWindow& window, platform::ScreenPicture* picture) {
  uintptr_t pixmap = 0;
  int width = 0;
  int height = 0;
  if (!display.FindScreenshot(nativeId, &pixmap, &width, &height)) return false;
  const ScreenshotPart plan = PlanScreenshot(width, height, window);
  platform::ScreenPicture part;
  // The caller's picture is assigned only after this read succeeds, so a failure leaves it
  // untouched and DesktopForWindow goes on to the sample.
  if (!display.ReadPixmap(pixmap, plan.part, &part)) return false;
  *picture = Placed(std::move(part), plan.at, plan.width, plan.height);
  return true;
}

}  // namespace

platform::ScreenPicture DesktopForWindow(platform::x11::ForeignDisplay& display, uintptr_t nativeId,
                                         const platform::ForeignWindow& window,
                                         bool allowScreenshot) {
  platform::ScreenPicture picture;
  if (allowScreenshot && ReadScreenshot(display, nativeId, window, &picture)) return picture;
  const POINT size = MadeUpDesktopSize(window, display.ScreenWidth(), display.ScreenHeight());
  return MadeUpDesktop(size.x, size.y);
}

platform::ScreenPicture DesktopBeforeOwnWindow(platform::x11::ForeignDisplay& display,
                                               bool allowCapture) {
  const int width = display.ScreenWidth();
  const int height = display.ScreenHeight();
  if (!allowCapture) return MadeUpDesktop(width, height);
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  display.CaptureScreen(picture.bits.data(), width, height);
  return picture;
}
