#include "hack/HackDesktop.h"

#include <cstdint>
#include <vector>

#include "hack/DesktopPlan.h"
#include "pixels/PictureRows.h"
#include "sample/SampleDesktop.h"

namespace {

platform::ScreenPicture MadeUpDesktop(int width, int height) {
  std::vector<uint32_t> sample(static_cast<size_t>(width) * height);
  sample::DrawSampleDesktop(sample.data(), width, width, height);
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  platform::WordsToPicture(sample.data(), width, width, height, picture.bits.data(), width, height);
  return picture;
}

// `part` copied into a black picture width x height at `at`.
platform::ScreenPicture Placed(const platform::ScreenPicture& part, POINT at, int width,
                               int height) {
  if (part.width == width && part.height == height) return part;
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  platform::CopyPicture(part.bits.data(), part.width, part.height, picture.bits.data(), width,
                        height, at.x, at.y);
  return picture;
}

bool ReadScreenshot(platform::Backend& backend, uintptr_t nativeId,
                    const platform::ForeignWindow& window, platform::ScreenPicture* picture) {
  uintptr_t pixmap = 0;
  int width = 0;
  int height = 0;
  if (!backend.FindScreenshot(nativeId, &pixmap, &width, &height)) return false;
  const ScreenshotPart plan = PlanScreenshot(width, height, window);
  platform::ScreenPicture part;
  if (!backend.ReadPixmap(pixmap, plan.part, &part)) return false;
  *picture = Placed(part, plan.at, plan.width, plan.height);
  return true;
}

}  // namespace

platform::ScreenPicture DesktopForWindow(platform::Backend& backend, uintptr_t nativeId,
                                         const platform::ForeignWindow& window,
                                         bool allowScreenshot) {
  platform::ScreenPicture picture;
  if (allowScreenshot && ReadScreenshot(backend, nativeId, window, &picture)) return picture;
  const POINT size = MadeUpDesktopSize(window, backend.ScreenWidth(), backend.ScreenHeight());
  return MadeUpDesktop(size.x, size.y);
}

platform::ScreenPicture DesktopBeforeOwnWindow(platform::Backend& backend, bool allowCapture) {
  const int width = backend.ScreenWidth();
  const int height = backend.ScreenHeight();
  if (!allowCapture) return MadeUpDesktop(width, height);
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bits.assign(static_cast<size_t>(platform::DibStride(width)) * height, 0);
  backend.CaptureScreen(picture.bits.data(), width, height);
  return picture;
}
