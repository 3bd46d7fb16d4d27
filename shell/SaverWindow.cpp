/*
 * Creates the window for a run and decides when the mouse ends it. The window procedure records
 * the cursor in g_cursor at creation, then compares each later move with it and, outside a
 * preview, posts WM_DESTROY when the move is too large. RunIsEnding makes the same test early by
 * peeking at the queue, so that a long frame can be given up before those messages are handled.
 */
#include "shell/SaverWindow.h"

#include <cstdlib>

#include "platform/VirtualScreen.h"
#include "settings/Settings.h"
#include "shell/PreviewWindow.h"
#include "shell/ShellState.h"

namespace {

// Modes 1 and 2: a borderless popup over every monitor, neither topmost
// nor created visible, so that the mouse over any of them reaches it.
int CreateFullScreenWindow() {
  // Must come before the window is created: it supplies the position and size, and clears the
  // preview flag that would make OnMouseMove ignore the mouse.
  SetFullScreenRegion();
  HWND window = CreateWindowExA(0, g_className, g_title, WS_POPUP, g_drawRegion.x0, g_drawRegion.y0,
                                g_drawRegion.width, g_drawRegion.height, nullptr, nullptr,
                                g_instance, nullptr);
  if (window == nullptr) return 0;
  ShowWindow(window, SW_SHOW);
  return 1;
}

// Signed 32-bit differences, as the threshold is compared with them.
bool MovedTooFar(int32_t lastX, int32_t lastY, int32_t newX, int32_t newY) {
  // Widened to 64 bits so that far-apart coordinates cannot overflow. With a threshold of 20, a
  // move of 20 is tolerated and 21 is too far, on either axis alone.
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
    // Posted rather than sent, because the frame loop ends on a WM_DESTROY that it retrieves from
    // the queue itself.
    PostMessageA(window, WM_DESTROY, 0, 0);
  }
  // Recorded after each move, so the threshold limits the distance between two messages and a slow
  // drift does not add up.
  RecordCursor(position);
  return 1;
}

}  // namespace

void SetFullScreenRegion() {
  const platform::ScreenArea screen = platform::MeasureVirtualScreen();
  g_drawRegion.x0 = screen.x;
  g_drawRegion.y0 = screen.y;
  g_drawRegion.width = screen.width;
  g_drawRegion.height = screen.height;
  g_drawRegion.preview = false;
}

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
  // The message stays queued and g_cursor stays as it was, so OnMouseMove can still measure from
  // the old position and end the run.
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
