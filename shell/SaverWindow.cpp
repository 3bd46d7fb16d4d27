#include "shell/SaverWindow.h"

#include <cstdlib>

#include "settings/Settings.h"
#include "shell/PreviewWindow.h"
#include "shell/ShellState.h"

namespace {

// Modes 1 and 2: a borderless popup over the whole screen, neither topmost
// nor created visible.
int CreateFullScreenWindow() {
  g_drawRegion.x0 = 0;
  g_drawRegion.y0 = 0;
  g_drawRegion.width = GetSystemMetrics(SM_CXSCREEN);
  g_drawRegion.height = GetSystemMetrics(SM_CYSCREEN);
  g_drawRegion.preview = false;
  HWND window = CreateWindowExA(0, g_className, g_title, WS_POPUP, 0, 0, g_drawRegion.width,
                                g_drawRegion.height, nullptr, nullptr, g_instance, nullptr);
  if (window == nullptr) return 0;
  ShowWindow(window, SW_SHOW);
  return 1;
}

// Signed 32-bit differences, as the threshold is compared with them.
bool MovedTooFar(int32_t lastX, int32_t lastY, int32_t newX, int32_t newY) {
  const int64_t dx = std::llabs(static_cast<int64_t>(lastX) - newX);
  const int64_t dy = std::llabs(static_cast<int64_t>(lastY) - newY);
  return dx > g_settings.threshold || dy > g_settings.threshold;
}

void RecordCursor(const POINT& position) {
  g_cursor.x = position.x;
  g_cursor.y = position.y;
}

LRESULT OnMouseMove(HWND window) {
  if (g_drawRegion.preview) return 1;
  POINT position{};
  GetCursorPos(&position);
  if (MovedTooFar(g_cursor.x, g_cursor.y, position.x, position.y) && g_cursor.recorded) {
    PostMessageA(window, WM_DESTROY, 0, 0);
  }
  RecordCursor(position);
  return 1;
}

}  // namespace

int CreateSaverWindow(SaverMode mode) {
  switch (mode) {
    case kModeFullScreen:
    case kModeFullScreenAnnounced:
      return CreateFullScreenWindow();
    case kModePreview:
    case kModeDebug:
      return CreatePreviewWindow(mode);
    default:
      return 0;
  }
}

bool RunIsEnding(SaverMode mode) {
  MSG pending{};
  if (PeekMessageA(&pending, nullptr, WM_DESTROY, WM_DESTROY, PM_NOREMOVE)) return true;
  if (mode == kModeDebug && PeekMessageA(&pending, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) {
    return true;
  }
  if (g_drawRegion.preview || !g_cursor.recorded) return false;
  if (!PeekMessageA(&pending, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) return false;
  POINT position{};
  GetCursorPos(&position);
  return MovedTooFar(g_cursor.x, g_cursor.y, position.x, position.y);
}

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      POINT position{};
      GetCursorPos(&position);
      RecordCursor(position);
      g_cursor.recorded = true;
      return 1;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 1;
    case WM_MOUSEMOVE:
      return OnMouseMove(window);
    default:
      // Keys, clicks and everything else: nothing ends the saver but the mouse.
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
