// PLATFORM     web: the page's canvas, through a byte buffer in the
//              module's memory that the page fills and draws.
// SUPPORTS     screen capture and present of the 24-bit picture, the
//              desktop's size.
// LIMITATIONS  no present surfaces (the canvas's bytes are red first, the
//              surfaces' blue first), no windows, no input: the page
//              itself handles the pointer and the keys.
// DEPENDS      nothing beyond the standard library.
#include "platform/web/WebScreen.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/ScreenTransfer.h"
#include "platform/Win32.h"

namespace platform::web {
namespace {

// malloc, not a vector: a picture too large for the memory is refused
// (null) rather than thrown, which this build could not catch.
struct Screen {
  int width = 0;
  int height = 0;
  unsigned char* bytes = nullptr;  // RGBA, top-down
};
Screen g_screen;

// A tag whose address is the desktop window's handle.
char g_desktopTag;

}  // namespace

bool ResizeScreen(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // The new bytes first: when they cannot be had, the screen stays as it was.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  auto* bytes = static_cast<unsigned char*>(std::malloc(size));
  if (bytes == nullptr) return false;
  std::free(g_screen.bytes);
  std::memset(bytes, 0, size);
  for (size_t i = 3; i < size; i += 4) bytes[i] = 255;
  g_screen = Screen{width, height, bytes};
  return true;
}

unsigned char* ScreenBytes() { return g_screen.bytes; }
int ScreenWidth() { return g_screen.width; }
int ScreenHeight() { return g_screen.height; }

}  // namespace platform::web

namespace platform {

using web::g_screen;

void CaptureScreen(unsigned char* bits, int width, int height) {
  const int stride = DibStride(width);
  const int columns = width < g_screen.width ? width : g_screen.width;
  const int rows = height < g_screen.height ? height : g_screen.height;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* in = g_screen.bytes + static_cast<size_t>(y) * g_screen.width * 4;
    unsigned char* out = bits + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    for (int x = 0; x < columns; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  const int stride = DibStride(width);
  const int columns = width < g_screen.width ? width : g_screen.width;
  const int rows = height < g_screen.height ? height : g_screen.height;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* in = bits + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    unsigned char* out = g_screen.bytes + static_cast<size_t>(y) * g_screen.width * 4;
    for (int x = 0; x < columns; ++x, in += 3, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
}

// The page shows the canvas whole, so a part is the whole picture.
void PresentScreenPart(const unsigned char* bits, int width, int height, const PicturePart&) {
  PresentScreen(bits, width, height);
}

// The canvas's bytes are in another order than a surface's: no surfaces.
bool OpenPresentSurface(int, const unsigned char*, int, int, PresentSurface*) { return false; }
bool CaptureToPresentSurface(int, int, int, PresentSurface*) { return false; }
bool PresentFromSurface(int, int, int) { return false; }
void WaitForPresent() {}
void WaitForSurface(int) {}
void ClosePresentSurface(int) {}

}  // namespace platform

// The canvas is the one screen: the virtual screen is the canvas, at (0, 0).
int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return platform::web::ScreenWidth();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return platform::web::ScreenHeight();
    default:
      return 0;
  }
}

HWND WINAPI GetDesktopWindow(void) { return reinterpret_cast<HWND>(&platform::web::g_desktopTag); }

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (window != GetDesktopWindow() || rect == nullptr) return FALSE;
  rect->left = 0;
  rect->top = 0;
  rect->right = platform::web::ScreenWidth();
  rect->bottom = platform::web::ScreenHeight();
  return TRUE;
}
