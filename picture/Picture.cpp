#include "picture/Picture.h"

namespace render {

bool CheckPictureSize(int64_t width, int64_t height, const char** reason) {
  if (width <= 0 || height <= 0) {
    *reason = "picture has no pixels";
    return false;
  }
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    *reason = "picture too large (limit: 16384 pixels a side, 67108864 pixels in all)";
    return false;
  }
  return true;
}

}  // namespace render
