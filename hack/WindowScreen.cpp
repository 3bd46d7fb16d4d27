#include "hack/WindowScreen.h"

#include <utility>

#include "effects/PreviewThumbnail.h"
#include "hack/DesktopPlan.h"
#include "platform/linux/ScreenSource.h"

bool UseWindowWithPicture(platform::Backend& backend, uintptr_t nativeId,
                          const platform::ForeignWindow& window, platform::ScreenPicture desktop,
                          DrawRegion* region) {
  const int width = window.rect.right - window.rect.left;
  const int height = window.rect.bottom - window.rect.top;
  const bool thumbnail = ShowsThumbnail(desktop.width, desktop.height, window);
  if (!backend.UseWindowAsScreen(nativeId, desktop.width, desktop.height)) return false;
  // The effects sample within the region less its last column and row, as
  // in the saver's own loop.
  *region = DrawRegion{};
  region->width = (thumbnail ? width : desktop.width) - 1;
  region->height = (thumbnail ? height : desktop.height) - 1;
  region->preview = thumbnail;
  platform::SetScreenSource(std::move(desktop));
  if (thumbnail) DrawPreviewThumbnail(0, 0, width, height);
  return true;
}
