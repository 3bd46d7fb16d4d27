// A picture as picture files hold it: top-down rows, one
// 0x00RRGGBB value per pixel (the offscreen screen's layout).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The same picture as 8-bit RGB rows, top-down, width * 3 bytes a row, no
// padding: for callers that place rows, at three bytes a pixel, not four.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The largest picture a reader takes.
struct PictureLimits {
  int64_t maxSide = 0;
  int64_t maxPixels = 0;
};

// Larger pictures are refused: the melt holds about a dozen bytes per pixel
// (the picture, the offscreen screen and the 24-bit image).
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;  // 8192 x 8192
constexpr PictureLimits kMeltLimits{kMaxSide, kMaxPixels};

// False, with a reason, when a width x height picture is empty or too large
// for the melt.
bool CheckPictureSize(int64_t width, int64_t height, const char** reason);

// The same against other limits; the reason names them.
bool CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits,
                      std::string& reason);

}  // namespace render
