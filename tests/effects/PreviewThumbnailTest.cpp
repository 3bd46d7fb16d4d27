// The shrunken desktop painted into the preview's rectangle.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/PreviewThumbnail.h"
#include "platform/offscreen/Offscreen.h"

namespace {

using platform::offscreen::GetScreen;
using platform::offscreen::Screen;

struct Rect {
  int x0, y0, w, h;
  bool Contains(int x, int y) const { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; }
};

// Every pixel outside `written` must be as it was.
void ExpectUnchangedOutside(const Screen& before, const Rect& written) {
  const Screen& after = GetScreen();
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (written.Contains(x, y)) continue;
      ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
    }
  }
}

TEST(PreviewThumbnailTest, StepsAreSinglePrecisionQuotients) {
  EXPECT_EQ(ThumbnailStep(1024, 152), 6.7368422f);
  EXPECT_EQ(ThumbnailStep(768, 112), 6.857143f);
  EXPECT_EQ(ThumbnailStep(1024, 1024), 1.0f);
}

class PreviewThumbnailScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::offscreen::Reset(1024, 768);
    before_ = GetScreen();
  }
  Screen before_;
};

TEST_F(PreviewThumbnailScreenTest, SamplesEverySeventhColumnIntoOneMoreColumnAndRow) {
  const Rect rect{600, 500, 152, 112};
  DrawPreviewThumbnail(rect.x0, rect.y0, rect.w, rect.h);
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  const Screen& after = GetScreen();

  // Row 0 of the screen lies above the rectangle, so the first thumbnail row
  // holds its samples untouched.
  const int sampled[] = {0, 6, 13, 20, 26, 33};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(after.At(rect.x0 + i, rect.y0), before_.At(sampled[i], 0)) << "column " << i;
  }
  // 153 columns and 113 rows written, one more of each than asked.
  EXPECT_NE(after.At(rect.x0 + 152, rect.y0), before_.At(rect.x0 + 152, rect.y0));
  EXPECT_NE(after.At(rect.x0, rect.y0 + 112), before_.At(rect.x0, rect.y0 + 112));
  ExpectUnchangedOutside(before_, Rect{rect.x0, rect.y0, 153, 113});
}

TEST_F(PreviewThumbnailScreenTest, FullScreenRectangleCopiesThePictureOntoItself) {
  DrawPreviewThumbnail(0, 0, 1024, 768);
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  EXPECT_EQ(GetScreen().pixels, before_.pixels);
}

TEST_F(PreviewThumbnailScreenTest, RectangleOverTheEdgeDropsTheWritesOutside) {
  const Rect rects[] = {
      {950, 700, 152, 112}, {-60, -40, 152, 112}, {2000, 10, 50, 50}, {1023, 767, 4, 4}};
  for (const Rect& rect : rects) {
    SCOPED_TRACE(rect.x0);
    platform::offscreen::Reset(1024, 768);
    DrawPreviewThumbnail(rect.x0, rect.y0, rect.w, rect.h);
    EXPECT_EQ(platform::offscreen::PresentCount(), 1);
    ExpectUnchangedOutside(before_, Rect{rect.x0, rect.y0, rect.w + 1, rect.h + 1});
  }
  // The part that lies inside still gets its samples: (1023, 767) takes (0, 0).
  EXPECT_EQ(GetScreen().At(1023, 767), before_.At(0, 0));
}

TEST_F(PreviewThumbnailScreenTest, EmptyRectangleDrawsAndPresentsNothing) {
  const Rect rects[] = {{10, 10, 0, 50}, {10, 10, 50, 0}, {10, 10, -5, 50}, {10, 10, 50, -5}};
  for (const Rect& rect : rects) {
    DrawPreviewThumbnail(rect.x0, rect.y0, rect.w, rect.h);
    EXPECT_EQ(platform::offscreen::PresentCount(), 0);
    EXPECT_EQ(GetScreen().pixels, before_.pixels);
  }
}

TEST_F(PreviewThumbnailScreenTest, RectangleLargerThanTheScreenStaysInside) {
  DrawPreviewThumbnail(0, 0, 3000, 2000);
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  // A step below 1 repeats pixels; the top-left one keeps its own colour.
  EXPECT_EQ(GetScreen().At(0, 0), before_.At(0, 0));
}

}  // namespace
