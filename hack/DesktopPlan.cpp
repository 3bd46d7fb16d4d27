/*
 * Turns a window's rectangle into the part of a screenshot to read, the size of a drawn desktop,
 * and whether the picture must be shrunk.
 */
#include "hack/DesktopPlan.h"

#include <algorithm>

namespace {

int Width(const ForeignWindow& window) { return window.rect.right - window.rect.left; }
int Height(const ForeignWindow& window) { return window.rect.bottom - window.rect.top; }

}  // namespace

ScreenshotPart PlanScreenshot(int width, int height, const ForeignWindow& window) {
  ScreenshotPart plan;
  const bool ownSize = width == Width(window) && height == Height(window);
  if (ownSize || !window.topLevel) {
    plan.part = {0, 0, width, height};
    plan.width = width;
    plan.height = height;
    return plan;
  }
  // The window's place on a screenshot of the whole screen; a window that
  // reaches beyond it keeps the rest black.
  plan.width = Width(window);
  plan.height = Height(window);
  plan.part = {std::clamp<LONG>(window.rect.left, 0, width),
               std::clamp<LONG>(window.rect.top, 0, height),
               std::clamp<LONG>(window.rect.right, 0, width),
               std::clamp<LONG>(window.rect.bottom, 0, height)};
  // A window from x = -10 to 90 on a screenshot 1920 wide reads 0 to 90 and lands at 0 - (-10) =
  // 10, so ten columns at its left stay uncovered.
  plan.at = {plan.part.left - window.rect.left, plan.part.top - window.rect.top};
  return plan;
}

POINT MadeUpDesktopSize(const ForeignWindow& window, int screenWidth, int screenHeight) {
  if (window.topLevel) return {Width(window), Height(window)};
  // The larger of the two on each side, so the picture is never smaller than the widget.
  return {std::max(screenWidth, Width(window)), std::max(screenHeight, Height(window))};
}

bool ShowsThumbnail(int width, int height, const ForeignWindow& window) {
  return width > Width(window) || height > Height(window);
}
