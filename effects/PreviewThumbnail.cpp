#include "effects/PreviewThumbnail.h"

#include "effects/ScreenImage.h"
#include "platform/Win32.h"

namespace {

// Sample positions stay below the screen's size but can exceed the picture
// when the two disagree, so reads take the nearest pixel.
int NearestInside(float position, int size) {
  const int index = static_cast<int>(position);  // truncates toward zero
  if (index < 0) return 0;
  if (index >= size) return size - 1;
  return index;
}

// One thumbnail row: samples screen row `sourceY` into picture row `ty`
// from column x0 on. The loop also ends once it leaves the picture: every
// later write would be dropped, so this only bounds the time.
void DrawRow(CMyScreenImage& image, int sourceY, int ty, int32_t x0, float stepX, float sw) {
  const int width = image.PictureWidth();
  int64_t tx = x0;
  float sx = 0.0f;
  double sum = 0.0;
  do {
    if (0 <= tx && tx < width) {
      const PackedColour colour = image.ReadPixel(NearestInside(sx, width), sourceY);
      image.WritePixel(static_cast<int>(tx), ty, colour);
    }
    ++tx;
    sum = static_cast<double>(sx) + static_cast<double>(stepX);
    sx = static_cast<float>(sum);
  } while (sum < sw && tx < width);
}

}  // namespace

float ThumbnailStep(int32_t screenSize, int32_t size) {
  return static_cast<float>(static_cast<double>(screenSize) / size);
}

void DrawPreviewThumbnail(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  CMyScreenImage image;
  image.Capture();
  if (image.PictureWidth() <= 0 || image.PictureHeight() <= 0) return;

  const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const float stepX = ThumbnailStep(screenWidth, w);
  const float stepY = ThumbnailStep(screenHeight, h);
  const float sw = static_cast<float>(screenWidth);
  const float sh = static_cast<float>(screenHeight);

  if (0 < sh) {
    int64_t ty = y0;
    float sy = 0.0f;
    double sum = 0.0;
    do {
      if (0 < sw && 0 <= ty && ty < image.PictureHeight()) {
        const int sourceY = NearestInside(sy, image.PictureHeight());
        DrawRow(image, sourceY, static_cast<int>(ty), x0, stepX, sw);
      }
      ++ty;
      sum = static_cast<double>(sy) + static_cast<double>(stepY);
      sy = static_cast<float>(sum);
    } while (sum < sh && ty < image.PictureHeight());
  }
  image.Present();
}
