#include "hack/HackDesktop.h"

#include <algorithm>
#include <cstring>

#include "hack/DesktopPlan.h"
#include "tools/render/SampleDesktop.h"

namespace {

platform::ScreenPicture MadeUpDesktop(int width, int height) {
  const render::Picture sample = render::SampleDesktop(width, height);
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  const int stride = platform::DibStride(width);
  picture.bits.assign(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = &sample.pixels[static_cast<size_t>(y) * width];
    unsigned char* out = picture.bits.data() + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<unsigned char>(in[x]);
      out[1] = static_cast<unsigned char>(in[x] >> 8);
      out[2] = static_cast<unsigned char>(in[x] >> 16);
    }
  }
  return picture;
}

// `part` copied into a black picture width x height at `at`.
platform::ScreenPicture Placed(const platform::ScreenPicture& part, POINT at, int width,
                               int height) {
  if (part.width == width && part.height == height) return part;
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  const int stride = platform::DibStride(width);
  picture.bits.assign(static_cast<size_t>(stride) * height, 0);
  const int partStride = platform::DibStride(part.width);
  for (int y = 0; y < part.height && at.y + y < height; ++y) {
    std::memcpy(
        picture.bits.data() + static_cast<ptrdiff_t>(height - 1 - (at.y + y)) * stride + 3 * at.x,
        part.bits.data() + static_cast<ptrdiff_t>(part.height - 1 - y) * partStride,
        3 * static_cast<size_t>(std::min(part.width, width - static_cast<int>(at.x))));
  }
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
