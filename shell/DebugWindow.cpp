#include "shell/DebugWindow.h"

#include <cstdio>

#include "platform/Win32.h"
#include "resources/ResourceIds.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

namespace {

// A class of its own, so that only this window ends the run on WM_CLOSE.
char g_debugClassName[kShellTextSize + 8] = "";

LRESULT CALLBACK DebugWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // The frame loop ends on the WM_DESTROY it sees, as after a mouse move.
    PostMessageA(window, WM_DESTROY, 0, 0);
    return 0;
  }
  return SaverWndProc(window, message, wParam, lParam);
}

// A second registration (a second run in one process) fails and keeps the
// first, which is the same.
void RegisterDebugClass() {
  std::snprintf(g_debugClassName, sizeof g_debugClassName, "%s debug", g_className);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DebugWndProc;
  windowClass.hInstance = g_instance;
  windowClass.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_VITRASCOPE));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // No brush: the picture drawn onto the screen must stay.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszClassName = g_debugClassName;
  windowClass.hIconSm = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_SMALL));
  RegisterClassExA(&windowClass);
}

}  // namespace

int CreateDebugWindow() {
  RegisterDebugClass();
  SetFullScreenRegion();
  HWND window =
      CreateWindowExA(0, g_debugClassName, g_title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                      g_drawRegion.x0, g_drawRegion.y0, g_drawRegion.width, g_drawRegion.height,
                      nullptr, nullptr, g_instance, nullptr);
  if (window == nullptr) return 0;
  ShowWindow(window, SW_SHOW);
  return 1;
}
