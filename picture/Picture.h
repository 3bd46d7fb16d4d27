// A picture as picture files hold it: top-down rows, one
// 0x00RRGGBB value per pixel (the offscreen screen's layout).
#pragma once

#include <cstdint>
#include <vector>

namespace render {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Larger pictures are refused: the melt holds about a dozen bytes per pixel
// (the picture, the offscreen screen and the 24-bit image).
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;  // 8192 x 8192

// False, with a reason, when a width x height picture is empty or too large.
bool CheckPictureSize(int64_t width, int64_t height, const char** reason);

}  // namespace render
