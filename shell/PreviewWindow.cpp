#include "shell/PreviewWindow.h"

#include <cstdint>
#include <cstdlib>

#include "effects/PreviewThumbnail.h"
#include "platform/Process.h"
#include "platform/Win32.h"
#include "shell/DebugWindow.h"
#include "shell/HostHandle.h"
#include "shell/ShellState.h"

namespace {

constexpr char kPreviewCaption[] = "Preview";

int Refuse(const char* text) {
  MessageBoxA(nullptr, text, kPreviewCaption, MB_OK);
  return 0;
}

int32_t Extent(LONG from, LONG to) {
  const int64_t extent = std::llabs(int64_t{to} - from);
  return extent > INT32_MAX ? INT32_MAX : static_cast<int32_t>(extent);
}

// y0 is measured up from the bottom edge, which gives the top edge of any
// rectangle whose bottom lies below its top.
DrawRegion RegionOfHost(const RECT& rect) {
  DrawRegion region;
  region.x0 = rect.left;
  region.width = Extent(rect.left, rect.right);
  region.height = Extent(rect.top, rect.bottom);
  region.y0 = static_cast<int32_t>(int64_t{rect.bottom} - region.height);
  region.preview = true;
  return region;
}

// Mode 4: the program, the switch and the host window's handle.
int CreateHostedPreview() {
  if (platform::ArgumentCount() != 3) return Refuse("Preview mode impossible");
  const int32_t number = ReadHostHandle(platform::ArgumentVector()[2]);
  // A handle is a 32-bit value, sign-extended where pointers are wider.
  HWND host = reinterpret_cast<HWND>(static_cast<intptr_t>(number));
  RECT rect{};
  // A number that names no window is refused like 0, before anything is
  // drawn.
  if (number == 0 || !GetWindowRect(host, &rect)) return Refuse("Unable to find Scrprev window");

  g_drawRegion = RegionOfHost(rect);
  DrawPreviewThumbnail(g_drawRegion.x0, g_drawRegion.y0, g_drawRegion.width, g_drawRegion.height);
  HWND window =
      CreateWindowExA(0, g_className, g_title, WS_CHILD | WS_VISIBLE, 0, 0, g_drawRegion.width,
                      g_drawRegion.height, host, nullptr, g_instance, nullptr);
  // The host went away since its rectangle was read.
  if (window == nullptr) return Refuse("Unable to find Scrprev window");
  ShowWindow(window, SW_SHOW);
  return 1;
}

}  // namespace

int CreatePreviewWindow(SaverMode mode) {
  return mode == kModeDebug ? CreateDebugWindow() : CreateHostedPreview();
}
