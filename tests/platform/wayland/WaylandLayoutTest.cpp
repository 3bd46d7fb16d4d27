// The desktop picture's layout: outputs at their logical places, at the
// largest scale, each part its output's own pixels, none overlapping.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "platform/wayland/WaylandLayout.h"

// Found by argument-dependent lookup, beside the type.
namespace platform::wayland {

// These tests hand PlanLayout lists of outputs, each with a logical rectangle and a size in
// pixels, and check the picture size, scale and parts that come back. Fixed cases give exact
// rectangles, while a seeded random run checks general rules that must hold for arbitrary rows of
// outputs. The last test passes a finished layout to PlaceInLayout, which has to reuse that
// layout's corner and scale. The two operators let gtest compare rectangles and print them when a
// check fails.
bool operator==(const PictureRect& a, const PictureRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::ostream& operator<<(std::ostream& out, const PictureRect& r) {
  return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

}  // namespace platform::wayland

namespace {

using namespace platform::wayland;

struct LayoutCase {
  const char* name;
  // Each output is its logical x, y, width and height, then its width and height in pixels; the
  // expected parts stand in the same order.
  std::vector<OutputGeometry> outputs;
  int32_t width;
  int32_t height;
  double scale;
  std::vector<PictureRect> parts;
};

// A part's place is its logical offset from the layout's corner times the largest scale, but its
// size is its own pixel count. In the laptop case the screen at logical 1280 lands at 1280 * 2 =
// 2560 and keeps its 1920 pixels, so the picture is 2560 + 1920 = 4480 wide. An output with no
// size does not pull the corner towards it: the one at 100, 50 still lands at 0, 0.
const LayoutCase kCases[] = {
    {"one output", {{0, 0, 1920, 1080, 1920, 1080}}, 1920, 1080, 1.0, {{0, 0, 1920, 1080}}},
    {"two of different heights, the gap black",
     {{0, 0, 1920, 1080, 1920, 1080}, {1920, 0, 800, 600, 800, 600}},
     2720,
     1080,
     1.0,
     {{0, 0, 1920, 1080}, {1920, 0, 800, 600}}},
    {"a scale-2 output beside a scale-1 one",
     {{0, 0, 1920, 1080, 1920, 1080}, {1920, 0, 400, 300, 800, 600}},
     4640,
     1080,
     2.0,
     {{0, 0, 1920, 1080}, {3840, 0, 800, 600}}},
    {"a scale-2 laptop left of a scale-1 screen: no overlap",
     {{0, 0, 1280, 800, 2560, 1600}, {1280, 0, 1920, 1080, 1920, 1080}},
     4480,
     1600,
     2.0,
     {{0, 0, 2560, 1600}, {2560, 0, 1920, 1080}}},
    {"negative positions start at the layout's corner",
     {{-1280, -24, 1280, 1024, 1280, 1024}, {0, 0, 1920, 1080, 1920, 1080}},
     3200,
     1104,
     1.0,
     {{0, 0, 1280, 1024}, {1280, 24, 1920, 1080}}},
    {"a fractional scale alone",
     {{0, 0, 1280, 720, 1920, 1080}},
     1920,
     1080,
     1.5,
     {{0, 0, 1920, 1080}}},
    {"an output with no size yet takes no room",
     {{0, 0, 0, 0, 0, 0}, {100, 50, 640, 480, 640, 480}},
     640,
     480,
     1.0,
     {{0, 0, 0, 0}, {0, 0, 640, 480}}},
};

TEST(WaylandLayoutTest, OutputsArePlacedAtTheirLogicalPlacesAtTheLargestScale) {
  for (const LayoutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Layout layout = PlanLayout(c.outputs);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_DOUBLE_EQ(layout.scale, c.scale);
    // Ends the test on a mismatch, before the loop below can index past the shorter list.
    ASSERT_EQ(layout.parts.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(layout.parts[i], c.parts[i]) << i;
  }
}

TEST(WaylandLayoutTest, NoOutputsGiveAnEmptyPicture) {
  const Layout layout = PlanLayout({});
  EXPECT_EQ(layout.width, 0);
  EXPECT_EQ(layout.height, 0);
}

// The far edges are exclusive, so a part ending at x 2560 and another starting there do not
// overlap.
bool Overlap(const PictureRect& a, const PictureRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Rows of outputs edge to edge in logical units, each at a scale of its
// own: the parts never overlap and always lie in the picture.
TEST(WaylandLayoutTest, PartsOfTiledOutputsNeverOverlap) {
  // The fixed seed gives the same 200 rounds on every run, so a failing round can be repeated.
  std::mt19937 random(16);
  const double kScales[] = {1.0, 1.25, 1.5, 2.0, 3.0};
  for (int round = 0; round < 200; ++round) {
    std::vector<OutputGeometry> outputs;
    // The cast comes before the subtraction because the generator's values are unsigned; the start
    // then runs from -200 to 199.
    int32_t x = static_cast<int32_t>(random() % 400) - 200;
    const int32_t y = static_cast<int32_t>(random() % 400) - 200;
    const int count = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
      const double scale = kScales[random() % 5];
      const int32_t width = 200 + static_cast<int32_t>(random() % 1800);
      const int32_t height = 200 + static_cast<int32_t>(random() % 1000);
      outputs.push_back({x, y + static_cast<int32_t>(random() % 300), width, height,
                         static_cast<int32_t>(width * scale),
                         static_cast<int32_t>(height * scale)});
      x += width;
    }
    const Layout layout = PlanLayout(outputs);
    for (size_t i = 0; i < outputs.size(); ++i) {
      const PictureRect& part = layout.parts[i];
      EXPECT_EQ(part.width, outputs[i].pixelWidth);
      EXPECT_GE(part.x, 0);
      EXPECT_GE(part.y, 0);
      EXPECT_LE(part.x + part.width, layout.width);
      EXPECT_LE(part.y + part.height, layout.height);
      for (size_t j = i + 1; j < outputs.size(); ++j) {
        EXPECT_FALSE(Overlap(part, layout.parts[j]))
            << "round " << round << ": " << part << " and " << layout.parts[j];
      }
    }
  }
}

TEST(WaylandLayoutTest, AnOutputAddedLaterIsPlacedByTheFirstLayout) {
  const Layout layout = PlanLayout({{-100, 0, 1000, 500, 2000, 1000}});
  // The first layout's corner is at -100 and its scale is 2, so logical 900 becomes (900 + 100) *
  // 2 = 2000, just past the right edge of the 2000 pixel wide picture.
  EXPECT_EQ(PlaceInLayout(layout, {900, 0, 640, 480, 640, 480}), (PictureRect{2000, 0, 640, 480}));
  EXPECT_EQ(PlaceInLayout(layout, {0, 0, 0, 0, 0, 0}), (PictureRect{}));
}

}  // namespace
