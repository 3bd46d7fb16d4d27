// Metrics, the pointer, the cursor, the screen-saver flag, message boxes and
// resources, each forwarded to the backend.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend/Backend.h"
#include "resources/StringTable.h"

namespace {

// ShowCursor's display counter: the cursor shows while it is 0 or more.
int g_cursorCount = 0;
BOOL g_screenSaverRunning = FALSE;

}  // namespace

// One screen (the X root spans every monitor): the virtual screen is the
// screen itself, at (0, 0).
int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return platform::RequireBackend().ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return platform::RequireBackend().ScreenHeight();
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    default:
      return 0;
  }
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  platform::Backend* backend = platform::CurrentBackend();
  if (backend == nullptr) return FALSE;
  *point = backend->CursorPos();
  return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
  g_cursorCount += show ? 1 : -1;
  if (platform::Backend* backend = platform::CurrentBackend()) {
    backend->SetCursorHidden(g_cursorCount < 0);
  }
  return g_cursorCount;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT /*winIni*/) {
  if (action != SPI_SETSCREENSAVERRUNNING) return FALSE;
  if (pvParam != nullptr) *static_cast<BOOL*>(pvParam) = g_screenSaverRunning;
  g_screenSaverRunning = uiParam != 0 ? TRUE : FALSE;
  if (platform::Backend* backend = platform::CurrentBackend()) {
    backend->SetScreenSaverRunning(g_screenSaverRunning != FALSE);
  }
  return TRUE;
}

int WINAPI MessageBoxA(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT /*type*/) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "Error";
  if (platform::Backend* backend = platform::CurrentBackend()) {
    backend->ShowMessageBox(shownText, shownCaption);
  } else {
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  }
  return IDOK;
}

int WINAPI LoadStringA(HINSTANCE /*instance*/, UINT id, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  const char* text = FindStringResource(id);
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Icons and cursors are only handed back to RegisterClassExA, which keeps them.
HICON WINAPI LoadIconA(HINSTANCE /*instance*/, LPCSTR name) {
  return reinterpret_cast<HICON>(const_cast<char*>(name));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE /*instance*/, LPCSTR name) {
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}
