// Window classes and windows: our own records, with a native counterpart
// made by the backend. A handle is the address of its record, so it never
// collides with a native window id handed to us on the command line.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/linux/WindowTable.h"

namespace platform {
namespace {

std::map<std::string, WNDCLASSEXA>& Classes() {
  static std::map<std::string, WNDCLASSEXA> classes;
  return classes;
}

std::vector<std::unique_ptr<WindowRecord>>& Records() {
  static std::vector<std::unique_ptr<WindowRecord>> records;
  return records;
}

// The desktop window is not a record: it has no procedure and no native window.
char g_desktopTag;

bool Contains(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A coordinate kept within the 32-bit range: a host window's rectangle
// can lie near either end of it.
LONG Saturated(int64_t value) {
  return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(),
                                               std::numeric_limits<LONG>::max()));
}

// The screen rectangle of a new window: children are placed in their
// parent's coordinates, popups in the screen's.
bool PlaceWindow(WindowRecord& record, int x, int y, int width, int height) {
  RECT origin{0, 0, 0, 0};
  if (record.style & WS_CHILD) {
    if (record.parent == nullptr) return false;
    if (!GetWindowRect(record.parent, &origin)) return false;
    if (FindWindowRecord(record.parent) == nullptr) {
      record.parentNative = reinterpret_cast<uintptr_t>(record.parent);
    }
  }
  record.rect = {Saturated(int64_t{origin.left} + x), Saturated(int64_t{origin.top} + y),
                 Saturated(int64_t{origin.left} + x + width),
                 Saturated(int64_t{origin.top} + y + height)};
  return true;
}

}  // namespace

WindowRecord* FindWindowRecord(HWND window) {
  for (const auto& record : Records()) {
    if (record->handle == window) return record.get();
  }
  return nullptr;
}

WindowRecord* FindWindowByNative(uintptr_t native) {
  for (const auto& record : Records()) {
    if (record->native == native) return record.get();
  }
  return nullptr;
}

WindowRecord* TopmostWindowAt(int x, int y) {
  auto& records = Records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if ((*it)->visible && Contains((*it)->rect, x, y)) return it->get();
  }
  return nullptr;
}

WindowRecord* TopmostWindow() {
  auto& records = Records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if ((*it)->visible) return it->get();
  }
  return nullptr;
}

void ForgetAllWindows() { Records().clear(); }

}  // namespace platform

using platform::WindowRecord;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpfnWndProc == nullptr) {
    return 0;
  }
  auto& classes = platform::Classes();
  if (classes.count(windowClass->lpszClassName) != 0) return 0;
  classes[windowClass->lpszClassName] = *windowClass;
  return static_cast<ATOM>(classes.size());
}

HWND WINAPI CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU /*menu*/,
                            HINSTANCE /*instance*/, LPVOID /*param*/) {
  if (className == nullptr) return nullptr;
  auto found = platform::Classes().find(className);
  if (found == platform::Classes().end()) return nullptr;
  platform::Backend* backend = platform::CurrentBackend();
  if (backend == nullptr) return nullptr;

  auto record = std::make_unique<WindowRecord>();
  record->handle = reinterpret_cast<HWND>(record.get());
  record->proc = found->second.lpfnWndProc;
  record->className = className;
  record->title = windowName != nullptr ? windowName : "";
  record->style = style;
  record->parent = parent;
  if (!platform::PlaceWindow(*record, x, y, width, height)) return nullptr;
  if (!backend->CreateNativeWindow(*record)) return nullptr;

  WindowRecord* window = record.get();
  platform::Records().push_back(std::move(record));
  if (window->proc(window->handle, WM_CREATE, 0, 0) == -1) {
    backend->ShowNativeWindow(*window, false);
    auto& records = platform::Records();
    records.erase(std::find_if(records.begin(), records.end(),
                               [window](const auto& r) { return r.get() == window; }));
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(window->handle, SW_SHOW);
  return window->handle;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand) {
  WindowRecord* record = platform::FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  const BOOL wasVisible = record->visible ? TRUE : FALSE;
  record->visible = showCommand != SW_HIDE;
  if (platform::Backend* backend = platform::CurrentBackend()) {
    backend->ShowNativeWindow(*record, record->visible);
  }
  return wasVisible;
}

LRESULT WINAPI DefWindowProcA(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/,
                              LPARAM /*lParam*/) {
  return 0;
}

HWND WINAPI GetDesktopWindow(void) { return reinterpret_cast<HWND>(&platform::g_desktopTag); }

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr || window == nullptr) return FALSE;
  if (window == GetDesktopWindow()) {
    platform::Backend& backend = platform::RequireBackend();
    *rect = {0, 0, backend.ScreenWidth(), backend.ScreenHeight()};
    return TRUE;
  }
  if (WindowRecord* record = platform::FindWindowRecord(window)) {
    *rect = record->rect;
    return TRUE;
  }
  // Without a display no handle can be read: that is the display's failure,
  // reported as for every other mode, not the handle's.
  return platform::RequireBackend().ForeignWindowRect(reinterpret_cast<uintptr_t>(window), rect)
             ? TRUE
             : FALSE;
}
