#include "effects/PreviewThumbnail.h"

#include "effects/ScreenImage.h"
#include "platform/Win32.h"

namespace {

// Sample positions stay below the screen's size but can exceed the picture
// when the two disagree, so reads take the nearest pixel. `offset` turns a
// screen position into the picture's.
int NearestInside(float position, int64_t offset, int size) {
  const int64_t index = static_cast<int64_t>(position) + offset;  // truncates toward zero
  if (index < 0) return 0;
  if (index >= size) return size - 1;
  return static_cast<int>(index);
}

// Where a row's (or the rows') passes stand on reaching index 0, the
// picture's first column (row), for a rectangle starting at `start` < 0.
struct Entry {
  bool reached = true;  // false: the loop ends before the picture
  float position = 0.0f;
};

// One pass's move of a sample position. A step too small for the single-
// precision position leaves it where it is while the sum stays below the
// limit: the loops as given would then never end. They end there instead,
// which a rectangle of any size a window system gives never meets.
bool Advance(float& position, float step, float limit) {
  const double sum = static_cast<double>(position) + static_cast<double>(step);
  const float next = static_cast<float>(sum);
  const bool goesOn = sum < limit && next != position;
  position = next;
  return goesOn;
}

// Runs the passes left of (above) the picture, which write nothing, so that
// a far-off rectangle does not cost a pass per pixel of its distance.
Entry EnterPicture(int64_t start, float step, float limit) {
  Entry entry;
  for (int64_t index = start; index < 0; ++index) {
    if (!Advance(entry.position, step, limit)) {
      entry.reached = false;
      break;
    }
  }
  return entry;
}

// One thumbnail row: samples picture row `sourceY` into picture row `ty`
// from picture column x0 on (the first column inside the picture, with its
// sample position, given by `entry`). The loop also ends once it leaves the
// picture: every later write would be dropped, so this only bounds the time.
void DrawRow(CMyScreenImage& image, int sourceY, int ty, int64_t x0, const Entry& entry,
             float stepX, float sw) {
  if (!entry.reached) return;
  const int width = image.PictureWidth();
  const int64_t toPictureX = -int64_t{image.PictureX()};
  int64_t tx = x0 < 0 ? 0 : x0;
  float sx = entry.position;
  bool goesOn = true;
  do {
    if (0 <= tx && tx < width) {
      const PackedColour colour = image.ReadPixel(NearestInside(sx, toPictureX, width), sourceY);
      image.WritePixel(static_cast<int>(tx), ty, colour);
    }
    ++tx;
    goesOn = Advance(sx, stepX, sw);
  } while (goesOn && tx < width);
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
  DrawThumbnail(image, x0, y0, w, h, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // Only the rectangle: windows elsewhere keep what they show.
  image.PresentOnly(x0, y0, w, h);
  image.Present();
}

void DrawThumbnail(CMyScreenImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h,
                   int32_t screenWidth, int32_t screenHeight) {
  if (w <= 0 || h <= 0) return;
  const float stepX = ThumbnailStep(screenWidth, w);
  const float stepY = ThumbnailStep(screenHeight, h);
  const float sw = static_cast<float>(screenWidth);
  const float sh = static_cast<float>(screenHeight);

  // The rectangle and the samples are in screen coordinates: the samples
  // come from the primary monitor, which the preview's small screen stands
  // for, and go wherever the rectangle is on the virtual screen.
  const int64_t left = int64_t{x0} - image.PictureX();
  const int64_t top = int64_t{y0} - image.PictureY();
  const Entry columns = EnterPicture(left, stepX, sw);
  const Entry rows = EnterPicture(top, stepY, sh);
  if (0 < sh && rows.reached) {
    int64_t ty = top < 0 ? 0 : top;
    float sy = rows.position;
    bool goesOn = true;
    do {
      if (0 < sw && 0 <= ty && ty < image.PictureHeight()) {
        const int sourceY = NearestInside(sy, -int64_t{image.PictureY()}, image.PictureHeight());
        DrawRow(image, sourceY, static_cast<int>(ty), left, columns, stepX, sw);
      }
      ++ty;
      goesOn = Advance(sy, stepY, sh);
    } while (goesOn && ty < image.PictureHeight());
  }
}
