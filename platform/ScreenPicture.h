// A 24-bit bottom-up picture of a desktop held in memory (see
// platform/ScreenTransfer.h), with its size.
#pragma once

#include <vector>

#include "platform/ScreenTransfer.h"

namespace platform {

struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bits;  // DibStride(width) * height bytes
};

}  // namespace platform
