// Puts a known picture on the Windows screen, as a person's desktop would
// show one: a borderless window from the virtual screen's top-left corner
// on (covering every monitor when the picture has the virtual screen's
// size), painting a binary PPM.
//   DesktopPicture picture.ppm [seconds]
// Prints "shown" once the picture has been painted, then keeps the window
// until the time is up (default 300 s).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bottomUpBgr;  // 24-bit DIB rows
};

Picture g_picture;
bool g_announced = false;

bool ReadPpm(const char* path, Picture& picture) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  int maxValue = 0;
  const bool header =
      std::fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maxValue) == 3 &&
      maxValue == 255 && std::fgetc(file) != EOF;
  if (!header) {
    std::fclose(file);
    return false;
  }
  const int stride = ((3 * picture.width + 3) / 4) * 4;
  picture.bottomUpBgr.assign(static_cast<size_t>(stride) * picture.height, 0);
  std::vector<unsigned char> row(static_cast<size_t>(3) * picture.width);
  for (int y = 0; y < picture.height; ++y) {
    if (std::fread(row.data(), 1, row.size(), file) != row.size()) {
      std::fclose(file);
      return false;
    }
    unsigned char* target =
        &picture.bottomUpBgr[static_cast<size_t>(picture.height - 1 - y) * stride];
    for (int x = 0; x < picture.width; ++x) {
      target[3 * x] = row[3 * x + 2];
      target[3 * x + 1] = row[3 * x + 1];
      target[3 * x + 2] = row[3 * x];
    }
  }
  std::fclose(file);
  return true;
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = g_picture.width;
  info.bmiHeader.biHeight = g_picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  SetDIBitsToDevice(dc, 0, 0, g_picture.width, g_picture.height, 0, 0, 0, g_picture.height,
                    g_picture.bottomUpBgr.data(), &info, DIB_RGB_COLORS);
  EndPaint(window, &paint);
  GdiFlush();
  if (!g_announced) {
    g_announced = true;
    std::printf("shown\n");
    std::fflush(stdout);
  }
}

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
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
  if (argc < 2 || !ReadPpm(argv[1], g_picture)) {
    std::fprintf(stderr, "usage: %s picture.ppm [seconds] (binary PPM, maximum value 255)\n",
                 argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 300;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PictureProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "VitrascopeDesktopPicture";
  RegisterClassA(&windowClass);
  // From the virtual screen's corner, so that a picture of its size covers
  // every monitor.
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Desktop picture",
                                WS_POPUP | WS_VISIBLE, GetSystemMetrics(SM_XVIRTUALSCREEN),
                                GetSystemMetrics(SM_YVIRTUALSCREEN), g_picture.width,
                                g_picture.height, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, static_cast<UINT>(seconds) * 1000u, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
