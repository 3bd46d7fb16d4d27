#include "platform/ScreenTransfer.h"

#include "platform/backend/Backend.h"
#include "platform/linux/ScreenSource.h"

namespace platform {

void CaptureScreen(unsigned char* bits, int width, int height) {
  if (HasScreenSource()) {
    screen_source::Capture(bits, width, height);
    return;
  }
  RequireBackend().CaptureScreen(bits, width, height);
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  RequireBackend().PresentScreen(bits, width, height);
  screen_source::NotePresent(bits, width, height);
}

// The backends have no present of a part: they show the whole picture.
void PresentScreenPart(const unsigned char* bits, int width, int height,
                       const PicturePart& /*part*/) {
  PresentScreen(bits, width, height);
}

bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                        PresentSurface* surface) {
  if (!RequireBackend().OpenPresentSurface(index, bits, width, height, surface)) return false;
  screen_source::NoteLent(index, *surface, width, height);
  return true;
}

bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) {
  // The picture then comes through CaptureScreen, from the source.
  if (HasScreenSource()) return false;
  if (!RequireBackend().CaptureToPresentSurface(index, width, height, surface)) return false;
  screen_source::NoteLent(index, *surface, width, height);
  return true;
}

bool PresentFromSurface(int index, int width, int height) {
  if (!RequireBackend().PresentFromSurface(index, width, height)) return false;
  screen_source::NoteShown(index);
  return true;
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
  screen_source::NoteClosing(index);
  if (Backend* backend = CurrentBackend()) backend->ClosePresentSurface(index);
}

}  // namespace platform
