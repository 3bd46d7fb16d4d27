#include "platform/ScreenTransfer.h"

#include "platform/backend/Backend.h"

namespace platform {

void CaptureScreen(unsigned char* bits, int width, int height) {
  RequireBackend().CaptureScreen(bits, width, height);
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  RequireBackend().PresentScreen(bits, width, height);
}

// The backends have no present of a part: they show the whole picture.
void PresentScreenPart(const unsigned char* bits, int width, int height,
                       const PicturePart& /*part*/) {
  PresentScreen(bits, width, height);
}

bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                        PresentSurface* surface) {
  return RequireBackend().OpenPresentSurface(index, bits, width, height, surface);
}

bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) {
  return RequireBackend().CaptureToPresentSurface(index, width, height, surface);
}

bool PresentFromSurface(int index, int width, int height) {
  return RequireBackend().PresentFromSurface(index, width, height);
}

// These two also when the backend has gone meanwhile (tests reset it):
// nothing is lent or shown then.
void WaitForPresent() {
  if (Backend* backend = CurrentBackend()) backend->WaitForPresent();
}

void WaitForSurface(int index) {
  if (Backend* backend = CurrentBackend()) backend->WaitForSurface(index);
}

void ClosePresentSurface(int index) {
  if (Backend* backend = CurrentBackend()) backend->ClosePresentSurface(index);
}

}  // namespace platform
