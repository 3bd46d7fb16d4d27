// Stands in for the system's preview monitor: a window at a known rectangle
// whose handle, printed in decimal, is what the saver gets after /p.
//   PreviewHost left top right bottom [seconds]
// Paints itself green, prints the handle on its own line, then keeps the
// window until the time is up (default 120 s) or the window is closed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;

// Like the system's preview monitor while a saver draws into its place: the
// window paints itself once and then leaves its pixels to the saver, so a
// test can look at them after the saver has gone.
void PaintOnce(HWND window) {
  static bool painted = false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!painted) {
    RECT client;
    GetClientRect(window, &client);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(dc, &client, green);
    DeleteObject(green);
    painted = true;
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintOnce(window);
      return 0;
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s left top right bottom [seconds]\n", argv[0]);
    return 2;
  }
  const int left = std::atoi(argv[1]);
  const int top = std::atoi(argv[2]);
  const int right = std::atoi(argv[3]);
  const int bottom = std::atoi(argv[4]);
  const int seconds = argc > 5 ? std::atoi(argv[5]) : 120;

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VitrascopePreviewHost";
  RegisterClassA(&windowClass);

  // A popup has no frame, so its window rectangle is exactly the one asked for.
  HWND host = CreateWindowExA(0, windowClass.lpszClassName, "Preview host", WS_POPUP | WS_VISIBLE,
                              left, top, right - left, bottom - top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  if (!host) {
    std::fprintf(stderr, "cannot create the host window\n");
    return 1;
  }
  UpdateWindow(host);
  SetTimer(host, kLifetimeTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
  std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)));
  std::fflush(stdout);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
