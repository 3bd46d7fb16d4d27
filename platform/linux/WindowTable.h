// Our windows: one record per created window, addressed by its HWND.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32.h"

namespace platform {

struct WindowRecord {
  HWND handle = nullptr;
  WNDPROC proc = nullptr;
  std::string className;
  std::string title;
  DWORD style = 0;
  RECT rect{};                 // screen coordinates
  HWND parent = nullptr;       // as passed to CreateWindowExA
  uintptr_t parentNative = 0;  // native id of a foreign parent, 0 when none
  bool visible = false;
  uintptr_t native = 0;  // the backend's id for this window
};

// The record of one of our windows, or null for any other handle.
WindowRecord* FindWindowRecord(HWND window);
// The record whose native id is `native`, or null.
WindowRecord* FindWindowByNative(uintptr_t native);
// The topmost visible window of ours whose rectangle holds the screen point,
// or null.
WindowRecord* TopmostWindowAt(int x, int y);
// The topmost visible window of ours, or null.
WindowRecord* TopmostWindow();
// Forgets every window (backend reset).
void ForgetAllWindows();

}  // namespace platform
