// Control of the offscreen backend, for tests and headless runs: an
// in-memory screen, a pointer moved by the caller, message boxes recorded
// (and printed to stderr), foreign windows declared by the caller.
// Select it with VITRASCOPE_BACKEND=offscreen (tests set it through CTest).
// VITRASCOPE_OFFSCREEN_SIZE=WxH gives the screen's size (default 640x480).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"

namespace platform {
struct DialogModel;
}

namespace platform::offscreen {

// The screen: top-down rows, one packed 0x00RRGGBB value per pixel.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Makes the offscreen backend current (whatever VITRASCOPE_BACKEND says) and
// resets it: a width x height screen filled with a fixed test pattern, the
// pointer at (0, 0), no windows, no recorded boxes, no hooks.
void Reset(int width = 640, int height = 480);

// The screen as it stands now, and replacing it (sizes may differ from the
// earlier screen: the desktop changed size).
const Screen& GetScreen();
void SetScreen(const Screen& screen);
// The fixed pattern Reset paints: every pixel differs from its neighbours.
uint32_t PatternPixel(int x, int y);

// Number of presents since Reset, from the picture or from a lent surface.
int PresentCount();
// How many present surfaces (platform/ScreenTransfer.h) the backend lends,
// 0 ... 2: two after Reset, as the x11 backend over shared memory. With
// none, every present converts the whole picture.
void SetPresentSurfacesOffered(int count);
// How many are lent out now.
int PresentSurfacesLent();
// Words beyond the picture's width in each row of a lent surface (0 after
// Reset), as a server gives when the screen is wider than the picture.
void SetSurfacePitchPadding(int words);
// With `low`, surface 0 is lent from the lowest address the system maps
// (0x10000), so that a pointer formed outside it wraps around, which the
// undefined-behaviour sanitizer reports. False when that memory cannot be
// had here (surfaces then come from ordinary memory). Off after Reset.
bool SetSurfacesLowInMemory(bool low);
// While set, captures fail: the screen cannot be read (a server that
// refuses), CaptureScreen leaves the picture as it is and no surface is
// lent captured. Off after Reset.
void SetCapturesFail(bool fail);
// Called after every PresentScreen, with the count so far; lets a test act
// between frames (move the pointer, post a message).
void SetPresentHook(std::function<void(int presents)> hook);
// Called at every wait for events (WaitMessage), with the count so far: the
// offscreen screen has no events to wait for, so a test acts there instead.
void SetWaitHook(std::function<void(int waits)> hook);

// Moves the pointer; queues a mouse move for the topmost visible window of
// ours that covers the new position.
void MovePointer(int x, int y);
// Queues a key press for the topmost visible window of ours.
void PressKey(int virtualKey);

// Declares a window that is not ours (a preview host), by native id.
void AddForeignWindow(uintptr_t nativeId, RECT rect);
void RemoveForeignWindow(uintptr_t nativeId);

struct RecordedBox {
  std::string text;
  std::string caption;
};
const std::vector<RecordedBox>& MessageBoxes();

bool CursorHidden();
bool ScreenSaverRunning();
// Times SetScreenSaverRunning(true) was called since Reset.
int ScreenSaverSuspendCount();

// Runs when a dialog opens, instead of a person: it drives the dialog's
// controls through the calls in platform/linux/DialogModel.h and ends it
// with EndDialog. Without a script a dialog ends at once with IDCANCEL.
void SetDialogScript(std::function<void(DialogModel& dialog)> script);

}  // namespace platform::offscreen
