// Frames on a real X server through the x11 backend's surfaces, in this
// process: after every present the screen must show the picture exactly,
// and after the last one it must be what the same steps make of the same
// desktop in the buffer alone (the offscreen backend, no surfaces). Over
// shared memory the steps write the two surfaces in turn; with plain
// requests the one surface is an image of our own, sent and waited for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "XTools.h"
#include "effects/EffectSteps.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/backend/Backend.h"
#include "platform/offscreen/Offscreen.h"
#include "platform/x11/X11Backend.h"

namespace {

constexpr int kFrames = 4;
constexpr int kSteps = 4001;

// The picture as the screenshot shows it: top-down rows of red, green, blue.
std::vector<uint8_t> RgbOf(const CMyScreenImage& image) {
  std::vector<uint8_t> rgb;
  const unsigned char* bits = image.Bits();
  for (int y = 0; y < image.PictureHeight(); ++y) {
    const unsigned char* row =
        bits + static_cast<size_t>(image.PictureHeight() - 1 - y) * image.Stride();
    for (int x = 0; x < image.PictureWidth(); ++x) {
      rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
  }
  return rgb;
}

Settings SettingsOf(int frame) {
  Settings settings;
  settings.numEffect = (frame * 3) % 8;
  settings.isFull = frame % 2;
  return settings;
}

// The same frames on the offscreen backend, from the same desktop.
std::vector<uint8_t> MeltInBuffer(const e2e::Screenshot& desktop) {
  platform::offscreen::Reset(desktop.width, desktop.height);
  platform::offscreen::SetPresentSurfacesOffered(0);
  platform::offscreen::Screen screen;
  screen.width = desktop.width;
  screen.height = desktop.height;
  for (size_t i = 0; i < desktop.rgb.size(); i += 3) {
    screen.pixels.push_back(uint32_t{desktop.rgb[i]} << 16 | uint32_t{desktop.rgb[i + 1]} << 8 |
                            desktop.rgb[i + 2]);
  }
  platform::offscreen::SetScreen(screen);
  effects::ResetRand();
  CMyScreenImage image;
  image.Capture();
  const DrawRegion region{0, 0, desktop.width - 1, desktop.height - 1, false};
  for (int frame = 0; frame < kFrames; ++frame) {
    RunEffectSteps(image, region, SettingsOf(frame), kSteps);
    image.Present();
  }
  return RgbOf(image);
}

class X11SurfaceFramesTest : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override {
    platform::ResetBackend();
    unsetenv("VITRASCOPE_X11_NO_SHM");
  }
};

TEST_P(X11SurfaceFramesTest, EveryFrameShowsThePictureAndTheLastTheBuffersResult) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run me through tests/e2e/with-xvfb.sh";
  const bool sharedMemory = GetParam();
  if (!sharedMemory) setenv("VITRASCOPE_X11_NO_SHM", "1", 1);
  const e2e::Screenshot empty = e2e::TakeScreenshot();
  ASSERT_GT(empty.width, 0);
  e2e::PictureWindow picture(0, 0, empty.width, empty.height);
  ASSERT_TRUE(picture.Ready());
  const e2e::Screenshot desktop = e2e::TakeScreenshot();

  std::unique_ptr<platform::Backend> backend = platform::CreateX11Backend();
  ASSERT_TRUE(backend);
  platform::InstallBackend(std::move(backend));
  effects::ResetRand();
  std::vector<uint8_t> last;
  {
    CMyScreenImage image;
    image.Capture();
    ASSERT_EQ(RgbOf(image), desktop.rgb);
    const DrawRegion region{0, 0, desktop.width - 1, desktop.height - 1, false};
    for (int frame = 0; frame < kFrames; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      RunEffectSteps(image, region, SettingsOf(frame), kSteps);
      image.Present();
      platform::WaitForPresent();
      const e2e::Screenshot shown = e2e::TakeScreenshot();
      last = RgbOf(image);
      EXPECT_EQ(shown.rgb, last);
      EXPECT_NE(shown.rgb, desktop.rgb);
    }
  }
  platform::ResetBackend();
  EXPECT_EQ(last, MeltInBuffer(desktop));
}

// The screen shrinks before the backend hears of it: the capture into the
// surface fails as expected and the picture is taken the other way, with no
// X error reported on the way.
TEST_F(X11SurfaceFramesTest, ACaptureAfterTheScreenShrankReportsNoError) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run me through tests/e2e/with-xvfb.sh";
  const e2e::Screenshot desktop = e2e::TakeScreenshot();
  ASSERT_GT(desktop.width, 100);
  std::unique_ptr<platform::Backend> backend = platform::CreateX11Backend();
  ASSERT_TRUE(backend);
  platform::InstallBackend(std::move(backend));
  const std::string size = std::to_string(desktop.width) + "x" + std::to_string(desktop.height);
  ::testing::internal::CaptureStderr();
  {
    CMyScreenImage image;
    image.Capture();
    // xrandr fails to move the output, after the screen has its new size.
    std::system("xrandr --fb 100x80 >/dev/null 2>&1");
    image.Capture();
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  std::system(("xrandr --fb " + size + " >/dev/null 2>&1").c_str());
  EXPECT_EQ(printed.find("X error"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Paths, X11SurfaceFramesTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "SharedMemory" : "PlainRequests");
                         });

}  // namespace
