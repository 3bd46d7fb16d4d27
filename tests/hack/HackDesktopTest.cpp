// Which picture the hack melts in a window: the part of a screenshot under
// a saver's window, the whole desktop for a widget (shrunk into it), the
// made-up desktop's size; and the user's grabDesktopImages.
#include <gtest/gtest.h>

#include <string>

#include "hack/DesktopPlan.h"
#include "hack/UserPreferences.h"

namespace {

ForeignWindow WindowAt(LONG x, LONG y, LONG width, LONG height, bool topLevel) {
  ForeignWindow window;
  window.rect = {x, y, x + width, y + height};
  window.topLevel = topLevel;
  return window;
}

TEST(HackDesktopTest, TheScreenshotsPartUnderTheWindow) {
  const struct {
    const char* name;
    int width, height;  // the screenshot
    ForeignWindow window;
    RECT part;
    POINT at;
    int pictureWidth, pictureHeight;
  } cases[] = {
      // One screenshot per monitor, of the window's size: all of it.
      {"monitor's own",
       320,
       480,
       WindowAt(320, 0, 320, 480, true),
       {0, 0, 320, 480},
       {0, 0},
       320,
       480},
      // The whole screen's, for the right monitor's window: its half.
      {"whole screen",
       640,
       480,
       WindowAt(320, 0, 320, 480, true),
       {320, 0, 640, 480},
       {0, 0},
       320,
       480},
      {"reaches beyond",
       640,
       480,
       WindowAt(-10, 400, 100, 100, true),
       {0, 400, 90, 480},
       {10, 0},
       100,
       100},
      // A widget: the whole desktop, to be shrunk into it.
      {"widget", 640, 480, WindowAt(60, 60, 160, 120, false), {0, 0, 640, 480}, {0, 0}, 640, 480},
  };
  for (const auto& c : cases) {
    const ScreenshotPart plan = PlanScreenshot(c.width, c.height, c.window);
    EXPECT_EQ(plan.part.left, c.part.left) << c.name;
    EXPECT_EQ(plan.part.top, c.part.top) << c.name;
    EXPECT_EQ(plan.part.right, c.part.right) << c.name;
    EXPECT_EQ(plan.part.bottom, c.part.bottom) << c.name;
    EXPECT_EQ(plan.at.x, c.at.x) << c.name;
    EXPECT_EQ(plan.at.y, c.at.y) << c.name;
    EXPECT_EQ(plan.width, c.pictureWidth) << c.name;
    EXPECT_EQ(plan.height, c.pictureHeight) << c.name;
  }
}

TEST(HackDesktopTest, TheMadeUpDesktopAndTheThumbnail) {
  const ForeignWindow saver = WindowAt(320, 0, 320, 480, true);
  const ForeignWindow widget = WindowAt(60, 60, 160, 120, false);
  EXPECT_EQ(MadeUpDesktopSize(saver, 640, 480).x, 320);
  EXPECT_EQ(MadeUpDesktopSize(widget, 640, 480).x, 640);
  EXPECT_EQ(MadeUpDesktopSize(widget, 640, 480).y, 480);
  EXPECT_FALSE(ShowsThumbnail(320, 480, saver));
  EXPECT_TRUE(ShowsThumbnail(640, 480, widget));
  EXPECT_TRUE(ShowsThumbnail(160, 121, widget));
  EXPECT_FALSE(ShowsThumbnail(160, 120, widget));
}

TEST(HackDesktopTest, GrabDesktopImagesAsTheDaemonWritesIt) {
  const struct {
    const char* text;
    bool allowed;
  } cases[] = {
      {"", true},
      {"mode:\t\tone\ngrabDesktopImages:\tFalse\nlock: True\n", false},
      {"grabDesktopImages: True\n", true},
      {"  grabDesktopImages :  off \r\n", false},
      {"grabDesktopImages: no", false},
      {"grabDesktopImages: 0\n", false},
      {"grabDesktopImages: FALSE\ngrabDesktopImages: True\n", true},
      {"grabDesktopImagesX: False\n", true},
      {"! grabDesktopImages: False\n", true},
      {"programs: grabDesktopImages: False\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(AllowsDesktopImages(c.text), c.allowed) << c.text;
}

}  // namespace
