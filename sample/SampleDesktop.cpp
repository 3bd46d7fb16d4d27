/*
 * Paints a complete desktop picture straight into the caller's pixels. Every shape comes down to a
 * clipped rectangle fill, painted back to front: gradient, windows, then task bar. Sizes follow
 * the picture's width and height.
 */
#include "sample/SampleDesktop.h"

#include <algorithm>

namespace sample {
namespace {

// Each part must already lie in 0 to 255: nothing is masked, so a larger value would spill into
// the next colour.
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

struct Canvas {
  uint32_t* pixels;
  ptrdiff_t pitch;
  int width;
  int height;
};

// x1 and y1 are exclusive. Clamping lets callers pass edges outside the picture, and a rectangle
// left empty or reversed writes nothing.
void Fill(const Canvas& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
  x0 = std::clamp(x0, 0, picture.width);
  x1 = std::clamp(x1, 0, picture.width);
  y0 = std::clamp(y0, 0, picture.height);
  y1 = std::clamp(y1, 0, picture.height);
  for (int y = y0; y < y1; ++y)
    std::fill_n(picture.pixels + y * picture.pitch + x0, x1 - x0, colour);
}

struct Window {
  double x, y, w, h;  // fractions of the screen
  uint32_t title;
};

void DrawWindow(const Canvas& picture, const Window& window) {
  const int x0 = static_cast<int>(window.x * picture.width);
  const int y0 = static_cast<int>(window.y * picture.height);
  const int x1 = x0 + static_cast<int>(window.w * picture.width);
  const int y1 = y0 + static_cast<int>(window.h * picture.height);
  const int bar = std::max(4, picture.height / 40);
  Fill(picture, x0 - 1, y0 - 1, x1 + 1, y1 + 1, Rgb(40, 40, 48));
  Fill(picture, x0, y0, x1, y0 + bar, window.title);
  Fill(picture, x0, y0 + bar, x1, y1, Rgb(246, 244, 238));
  const int line = std::max(3, bar / 2);
  // row steps the line lengths through 50, 70, 90, 60 and 80 percent of the inner width, then
  // repeats.
  int row = 0;
  // At height 480, bar is 12 and line is 6, so the lines are 3 pixels tall and start 9 apart.
  for (int y = y0 + bar + line; y + line / 2 < y1 - line; y += line + line / 2, ++row) {
    // Lines of varying length stand in for text.
    const int length = (x1 - x0 - 2 * line) * (5 + (row * 7) % 5) / 10;
    Fill(picture, x0 + line, y, x0 + line + length, y + line / 2, Rgb(60, 60, 70));
  }
}

}  // namespace

void DrawSampleDesktop(uint32_t* pixels, ptrdiff_t pitch, int width, int height) {
  const Canvas picture{pixels, pitch, width, height};
  for (int y = 0; y < height; ++y) {
    // A one-row picture would otherwise divide by zero. shade runs from 0 to 255, taking the
    // colour from (40, 90, 160) to (103, 175, 223).
    const int shade = height > 1 ? 255 * y / (height - 1) : 0;
    Fill(picture, 0, y, width, y + 1, Rgb(40 + shade / 4, 90 + shade / 3, 170 + shade / 4 - 10));
  }
  const Window windows[] = {
      {0.08, 0.10, 0.45, 0.50, Rgb(30, 110, 200)},
      {0.40, 0.30, 0.50, 0.45, Rgb(200, 70, 40)},
      {0.15, 0.55, 0.30, 0.30, Rgb(40, 150, 80)},
  };
  for (const Window& window : windows) DrawWindow(picture, window);
  const int taskBar = std::max(6, height / 24);
  Fill(picture, 0, height - taskBar, width, height, Rgb(28, 30, 36));
  Fill(picture, taskBar / 3, height - taskBar + taskBar / 4, taskBar * 3, height - taskBar / 4,
       Rgb(90, 180, 120));
}

}  // namespace sample
