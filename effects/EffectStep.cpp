/*
 * Performs a single step on the image: EffectStep draws a position and EffectStepAt reads,
 * computes and paints there. Batched runs also call EffectStepAt directly for blocks that cross
 * the picture's edge, so both paths share its edge rules.
 */
#include "effects/EffectStep.h"

#include <cstdint>

#include "effects/EffectKernel.h"
#include "effects/Random.h"

namespace {

// Positions are 64-bit so that a region near the ends of the int range
// cannot overflow into the picture.
int Clamp(int64_t value, int high) {
  // Needs high >= 0, or it could return -1; EffectStepAt rejects empty pictures first.
  if (value < 0) return 0;
  if (value > high) return high;
  return static_cast<int>(value);
}

// In full-screen mode the centre can sit in column 0 or row 0, so its
// neighbours can fall outside the picture.
PackedColour ReadNearest(const CMyScreenImage& image, int64_t x, int64_t y) {
  return image.ReadPixel(Clamp(x, image.PictureWidth() - 1), Clamp(y, image.PictureHeight() - 1));
}

// Bounds are tested in 64 bits before narrowing. Clamping instead would paint edge pixels for
// positions far outside.
void WriteInside(CMyScreenImage& image, int64_t x, int64_t y, PackedColour colour) {
  if (x < 0 || y < 0 || x >= image.PictureWidth() || y >= image.PictureHeight()) return;
  image.WritePixel(static_cast<int>(x), static_cast<int>(y), colour);
}

}  // namespace

void EffectStep(CMyScreenImage& image, const DrawRegion& region, const Settings& settings) {
  if (region.width <= 0 || region.height <= 0) return;
  // Column first, then row: RunEffectSteps draws in the same order, and swapping them would change
  // the picture.
  const int64_t x = int64_t{region.x0} + effects::rand() % region.width;
  const int64_t y = int64_t{region.y0} + effects::rand() % region.height;
  EffectStepAt(image, x, y, settings);
}

void EffectStepAt(CMyScreenImage& image, int64_t x, int64_t y, const Settings& settings) {
  if (!IsKnownEffect(settings.numEffect)) return;
  if (image.PictureWidth() <= 0 || image.PictureHeight() <= 0) return;

  // All five reads precede any write. At (0, 0) left and upper clamp to the centre, which then
  // counts three times in the average.
  const PackedColour centre = ReadNearest(image, x, y);
  const PackedColour right = ReadNearest(image, x + 1, y);
  const PackedColour left = ReadNearest(image, x - 1, y);
  const PackedColour lower = ReadNearest(image, x, y + 1);
  const PackedColour upper = ReadNearest(image, x, y - 1);
  const PackedColour colour = EffectKernel(settings.numEffect, centre, right, left, lower, upper);

  WriteInside(image, x, y, colour);
  WriteInside(image, x - 1, y, colour);
  WriteInside(image, x + 1, y, colour);
  WriteInside(image, x, y - 1, colour);
  WriteInside(image, x, y + 1, colour);
  // The plus is already painted, so only the four corners remain.
  if (settings.isFull != 0) {
    WriteInside(image, x - 1, y - 1, colour);
    WriteInside(image, x + 1, y + 1, colour);
    WriteInside(image, x + 1, y - 1, colour);
    WriteInside(image, x - 1, y + 1, colour);
  }
}
