// PLATFORM: Windows.
// No surface to lend: every frame goes through PresentScreen's
// device-independent bitmap transfer.
#include "platform/ScreenTransfer.h"

namespace platform {

bool OpenPresentSurface(int /*index*/, const unsigned char* /*bits*/, int /*width*/, int /*height*/,
                        PresentSurface* /*surface*/) {
  return false;
}

bool CaptureToPresentSurface(int /*index*/, int /*width*/, int /*height*/,
                             PresentSurface* /*surface*/) {
  return false;
}

bool PresentFromSurface(int /*index*/, int /*width*/, int /*height*/) { return false; }

void WaitForPresent() {}

void WaitForSurface(int /*index*/) {}

void ClosePresentSurface(int /*index*/) {}

}  // namespace platform
