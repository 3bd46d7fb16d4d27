#include "platform/ScreenTransfer.h"

#include "platform/linux/Backend.h"

namespace platform {

void CaptureScreen(unsigned char* bits, int width, int height) {
  RequireBackend().CaptureScreen(bits, width, height);
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  RequireBackend().PresentScreen(bits, width, height);
}

}  // namespace platform
