// PLATFORM     offscreen: an in-memory screen, for tests and headless runs.
// SUPPORTS     screen capture and present (also from a lent surface, as
//              the x11 backend presents from shared memory, with rows as
//              wide as the picture or wider), our windows (records only), a
//              pointer moved by the caller, key presses, foreign windows
//              declared by the caller, message boxes (recorded and printed
//              to stderr), dialogs driven by a script.
// LIMITATIONS  nothing is shown anywhere; a dialog without a script is
//              cancelled at once.
// CONFIGURE    VITRASCOPE_BACKEND=offscreen selects it;
//              VITRASCOPE_OFFSCREEN_SIZE=WxH sets the screen (640x480).
// DEPENDS      nothing beyond the standard library.
#include "platform/offscreen/OffscreenBackend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/ScreenTransfer.h"
#include "platform/linux/DialogModel.h"
#include "pixels/PictureRows.h"
#include "platform/linux/WindowTable.h"
#include "platform/offscreen/Offscreen.h"

namespace platform {
namespace {

class OffscreenBackend;
OffscreenBackend* g_instance = nullptr;

// A surface's words: ordinary memory, or pages mapped at the lowest address
// the system allows, where a pointer formed a row before the first one wraps
// around (which the sanitizers report).
class SurfaceMemory {
 public:
  static constexpr uintptr_t kLowAddress = 0x10000;

  SurfaceMemory() = default;
  ~SurfaceMemory() { Free(); }
  SurfaceMemory(const SurfaceMemory&) = delete;
  SurfaceMemory& operator=(const SurfaceMemory&) = delete;

  // `words` words of `value`, low in memory if asked and possible.
  void Assign(size_t words, uint32_t value, bool low) {
    Free();
    if (low) {
      const size_t bytes = words * sizeof(uint32_t);
      void* mapped = ::mmap(reinterpret_cast<void*>(kLowAddress), bytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
      if (mapped == reinterpret_cast<void*>(kLowAddress)) {
        mapped_ = static_cast<uint32_t*>(mapped);
        mappedBytes_ = bytes;
        std::fill(mapped_, mapped_ + words, value);
        return;
      }
      if (mapped != MAP_FAILED) ::munmap(mapped, bytes);
    }
    ordinary_.assign(words, value);
  }
  void Free() {
    if (mapped_ != nullptr) ::munmap(mapped_, mappedBytes_);
    mapped_ = nullptr;
    ordinary_ = std::vector<uint32_t>();
  }
  uint32_t* Data() { return mapped_ != nullptr ? mapped_ : ordinary_.data(); }

 private:
  std::vector<uint32_t> ordinary_;
  uint32_t* mapped_ = nullptr;
  size_t mappedBytes_ = 0;
};

// The lent surface outlives the backend that lent it: a test may reset the
// backend while a picture still writes into it.
struct LentSurface {
  bool lent = false;
  SurfaceMemory pixels;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int screenWidth = 0;  // the screen it was lent for
  int screenHeight = 0;
};
LentSurface g_surfaces[kPresentSurfaces];

bool ValidIndex(int index) { return 0 <= index && index < kPresentSurfaces; }

// The bits of a surface pixel that no channel uses.
constexpr uint32_t kUnusedBits = 0xFF000000u;
// What the words beyond a surface row's picture hold: no picture's colour.
constexpr uint32_t kPaddingWord = 0xDEADBEEFu;

class OffscreenBackend final : public Backend {
 public:
  OffscreenBackend(int width, int height) {
    g_instance = this;
    Paint(width, height);
  }
  ~OffscreenBackend() override {
    if (g_instance == this) g_instance = nullptr;
  }

  const char* Name() const override { return "offscreen"; }

  int ScreenWidth() override { return screen.width; }
  int ScreenHeight() override { return screen.height; }

  void CaptureScreen(unsigned char* bits, int width, int height) override {
    if (capturesFail) return;
    WordsToPicture(screen.pixels.data(), screen.width, screen.width, screen.height, bits, width,
                   height);
  }

  void PresentScreen(const unsigned char* bits, int width, int height) override {
    PictureToWords(bits, width, height, screen.width, screen.height, screen.pixels.data(),
                   screen.width, 0);
    CountPresent();
  }

  bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                          PresentSurface* surface) override {
    if (!CanLend(index, width, height)) return false;
    Lend(index, width, height, surface);
    if (bits != nullptr) {
      PictureToWords(bits, width, height, width, height, Row(index, 0), surface->pitch, 0);
    }
    return true;
  }

  bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) override {
    if (capturesFail || !CanLend(index, width, height)) return false;
    Lend(index, width, height, surface);
    for (int y = 0; y < height; ++y) {
      uint32_t* out = Row(index, y);
      for (int x = 0; x < width; ++x) {
        // The unused byte set, as a server may leave it: readers must not care.
        out[x] = screen.At(x, y) | kUnusedBits;
      }
    }
    return true;
  }

  // Done at once: nothing is ever under way here.
  bool PresentFromSurface(int index, int width, int height) override {
    if (!ValidIndex(index)) return false;
    const LentSurface& lent = g_surfaces[index];
    if (!lent.lent || lent.screenWidth != screen.width || lent.screenHeight != screen.height) {
      return false;
    }
    const int rows = std::min(height, lent.height);
    const int columns = std::min(width, lent.width);
    for (int y = 0; y < rows; ++y) {
      const uint32_t* in = Row(index, y);
      uint32_t* out = &screen.pixels[static_cast<size_t>(y) * screen.width];
      for (int x = 0; x < columns; ++x) out[x] = in[x] & ~kUnusedBits;
    }
    CountPresent();
    return true;
  }

  void ClosePresentSurface(int index) override {
    if (!ValidIndex(index)) return;
    g_surfaces[index].lent = false;
    g_surfaces[index].pixels.Free();
  }

  // As on a server, a surface is screen-sized: a picture larger than the
  // screen gets none.
  bool CanLend(int index, int width, int height) const {
    return ValidIndex(index) && index < surfacesOffered && !g_surfaces[index].lent && width > 0 &&
           height > 0 && width <= screen.width && height <= screen.height;
  }

  void Lend(int index, int width, int height, PresentSurface* surface) {
    LentSurface& lent = g_surfaces[index];
    lent.pitch = width + pitchPadding;
    // Only the first surface can sit at the lowest address.
    lent.pixels.Assign(static_cast<size_t>(lent.pitch) * height, kPaddingWord,
                       surfacesLow && index == 0);
    lent.lent = true;
    lent.width = width;
    lent.height = height;
    lent.screenWidth = screen.width;
    lent.screenHeight = screen.height;
    surface->pixels = lent.pixels.Data();
    surface->pitch = lent.pitch;
    surface->fill = 0;
  }

  static uint32_t* Row(int index, int y) {
    LentSurface& lent = g_surfaces[index];
    return lent.pixels.Data() + static_cast<size_t>(y) * lent.pitch;
  }

  void CountPresent() {
    ++presents;
    if (presentHook) presentHook(presents);
  }

  bool CreateNativeWindow(WindowRecord& window) override {
    if ((window.style & WS_CHILD) && window.parentNative != 0 &&
        foreign.count(window.parentNative) == 0) {
      return false;
    }
    window.native = ++lastNative;
    return true;
  }
  void ShowNativeWindow(WindowRecord& /*window*/, bool /*show*/) override {}

  bool ForeignWindowRect(uintptr_t nativeId, RECT* rect) override {
    auto found = foreign.find(nativeId);
    if (found == foreign.end()) return false;
    *rect = found->second;
    return true;
  }

  void PumpEvents() override {}
  void WaitForEvents() override {
    ++waits;
    if (waitHook) waitHook(waits);
  }
  POINT CursorPos() override { return pointer; }
  void SetCursorHidden(bool hidden) override { cursorHidden = hidden; }
  void SetScreenSaverRunning(bool running) override {
    if (running && !screenSaverRunning) ++suspendCount;
    screenSaverRunning = running;
  }

  void ShowMessageBox(const char* text, const char* caption) override {
    boxes.push_back({text, caption});
    std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
  }

  INT_PTR RunDialog(DialogModel& dialog) override {
    if (dialogScript) dialogScript(dialog);
    if (!dialog.ended) {
      dialog.ended = true;
      dialog.result = IDCANCEL;
    }
    return dialog.result;
  }

  void Paint(int width, int height) {
    screen.width = std::max(width, 0);
    screen.height = std::max(height, 0);
    screen.pixels.resize(static_cast<size_t>(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        screen.pixels[static_cast<size_t>(y) * screen.width + x] = offscreen::PatternPixel(x, y);
      }
    }
  }

  offscreen::Screen screen;
  POINT pointer{0, 0};
  bool cursorHidden = false;
  bool screenSaverRunning = false;
  int suspendCount = 0;
  int presents = 0;
  int surfacesOffered = kPresentSurfaces;
  int pitchPadding = 0;
  bool surfacesLow = false;
  bool capturesFail = false;
  uintptr_t lastNative = 0;
  std::map<uintptr_t, RECT> foreign;
  std::vector<offscreen::RecordedBox> boxes;
  std::function<void(int)> presentHook;
  std::function<void(int)> waitHook;
  int waits = 0;
  std::function<void(DialogModel&)> dialogScript;
};

// VITRASCOPE_OFFSCREEN_SIZE=WxH, else 640 x 480.
void ConfiguredSize(int* width, int* height) {
  *width = 640;
  *height = 480;
  const char* size = std::getenv("VITRASCOPE_OFFSCREEN_SIZE");
  int w = 0;
  int h = 0;
  if (size != nullptr && std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
    *width = w;
    *height = h;
  }
}

OffscreenBackend& Instance() {
  if (g_instance == nullptr || CurrentBackend() != g_instance) offscreen::Reset();
  return *g_instance;
}

void PostTo(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr) PostMessageA(window->handle, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<Backend> CreateOffscreenBackend() {
  int width = 0;
  int height = 0;
  ConfiguredSize(&width, &height);
  return std::make_unique<OffscreenBackend>(width, height);
}

namespace offscreen {

void Reset(int width, int height) {
  InstallBackend(std::make_unique<OffscreenBackend>(width, height));
}

const Screen& GetScreen() { return Instance().screen; }

void SetScreen(const Screen& screen) { Instance().screen = screen; }

uint32_t PatternPixel(int x, int y) {
  // A hash, so that neighbours differ and every kernel has work to do.
  uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  v ^= v >> 12;
  return v & 0x00FFFFFFu;
}

int PresentCount() { return Instance().presents; }

void SetPresentSurfacesOffered(int count) { Instance().surfacesOffered = count; }

void SetSurfacePitchPadding(int words) { Instance().pitchPadding = std::max(words, 0); }

void SetCapturesFail(bool fail) { Instance().capturesFail = fail; }

bool SetSurfacesLowInMemory(bool low) {
  Instance().surfacesLow = low;
  if (!low) return true;
  // Whether the pages there can be had (mmap_min_addr, what is mapped already).
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* probe =
      ::mmap(reinterpret_cast<void*>(SurfaceMemory::kLowAddress), page, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, page);
  return probe == reinterpret_cast<void*>(SurfaceMemory::kLowAddress);
}

int PresentSurfacesLent() {
  int lent = 0;
  for (const LentSurface& surface : g_surfaces) lent += surface.lent ? 1 : 0;
  return lent;
}

void SetPresentHook(std::function<void(int presents)> hook) {
  Instance().presentHook = std::move(hook);
}

void SetWaitHook(std::function<void(int waits)> hook) { Instance().waitHook = std::move(hook); }

void MovePointer(int x, int y) {
  OffscreenBackend& backend = Instance();
  backend.pointer = {x, y};
  WindowRecord* window = TopmostWindowAt(x, y);
  if (window == nullptr) return;
  const LPARAM coordinates =
      static_cast<LPARAM>(MAKEWPARAM(x - window->rect.left, y - window->rect.top));
  PostTo(window, WM_MOUSEMOVE, 0, coordinates);
}

void PressKey(int virtualKey) {
  Instance();
  PostTo(TopmostWindow(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
}

void AddForeignWindow(uintptr_t nativeId, RECT rect) { Instance().foreign[nativeId] = rect; }

void RemoveForeignWindow(uintptr_t nativeId) { Instance().foreign.erase(nativeId); }

const std::vector<RecordedBox>& MessageBoxes() { return Instance().boxes; }

bool CursorHidden() { return Instance().cursorHidden; }

bool ScreenSaverRunning() { return Instance().screenSaverRunning; }

int ScreenSaverSuspendCount() { return Instance().suspendCount; }

void SetDialogScript(std::function<void(DialogModel& dialog)> script) {
  Instance().dialogScript = std::move(script);
}

}  // namespace offscreen
}  // namespace platform
