#include "platform/ScreenTransfer.h"

#include "platform/linux/Backend.h"

namespace platform {

void CaptureScreen(unsigned char* bits, int width, int height) {
  RequireBackend().CaptureScreen(bits, width, height);
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  RequireBackend().PresentScreen(bits, width, height);
}

bool OpenPresentSurface(const unsigned char* bits, int width, int height, PresentSurface* surface) {
  return RequireBackend().OpenPresentSurface(bits, width, height, surface);
}

bool PresentFromSurface(int width, int height) {
  return RequireBackend().PresentFromSurface(width, height);
}

// Also when the backend has gone meanwhile (tests reset it): nothing is lent then.
void ClosePresentSurface() {
  if (Backend* backend = CurrentBackend()) backend->ClosePresentSurface();
}

}  // namespace platform
