#include "hack/WindowScreen.h"

#include "hack/DesktopPlan.h"

std::unique_ptr<platform::x11::ForeignTarget> UseWindowWithPicture(
    platform::x11::ForeignDisplay& display, uintptr_t nativeId,
    const platform::ForeignWindow& window, const platform::ScreenPicture& desktop,
    DrawRegion* region) {
  const int width = window.rect.right - window.rect.left;
  const int height = window.rect.bottom - window.rect.top;
  const bool thumbnail = ShowsThumbnail(desktop.width, desktop.height, window);
  std::unique_ptr<platform::x11::ForeignTarget> target = display.MakeTarget(nativeId, desktop);
  if (!target) return nullptr;
  // The effects sample within the region less its last column and row, as
  // in the saver's own loop.
  *region = DrawRegion{};
  region->width = (thumbnail ? width : desktop.width) - 1;
  region->height = (thumbnail ? height : desktop.height) - 1;
  region->preview = thumbnail;
  return target;
}
