/*
 * Checks a picture's width and height against a limit per side and one on the pixels in all,
 * giving a reason on refusal. One form uses kMeltLimits and a fixed text, the other the caller's
 * limits and a text built from them.
 */
#include "picture/Picture.h"

namespace render {
namespace {

constexpr const char* kNoPixels = "picture has no pixels";

bool Within(int64_t width, int64_t height, const PictureLimits& limits) {
  // The sides are tested first, so a side beyond maxSide is refused before anything is multiplied.
  return width <= limits.maxSide && height <= limits.maxSide && width * height <= limits.maxPixels;
}

}  // namespace

bool CheckPictureSize(int64_t width, int64_t height, const char** reason) {
  if (width <= 0 || height <= 0) {
    *reason = kNoPixels;
    return false;
  }
  // The numbers in the text are typed in and have to follow kMeltLimits.
  if (!Within(width, height, kMeltLimits)) {
    *reason = "picture too large (limit: 16384 pixels a side, 67108864 pixels in all)";
    return false;
  }
  return true;
}

bool CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits,
                      std::string& reason) {
  if (width <= 0 || height <= 0) {
    reason = kNoPixels;
    return false;
  }
  if (!Within(width, height, limits)) {
    reason = "picture too large (limit: " + std::to_string(limits.maxSide) + " pixels a side";
    // A bound on the pixels in all that the sides already keep says nothing.
    if (limits.maxPixels < limits.maxSide * limits.maxSide) {
      reason += ", " + std::to_string(limits.maxPixels) + " pixels in all";
    }
    reason += ")";
    return false;
  }
  return true;
}

}  // namespace render
