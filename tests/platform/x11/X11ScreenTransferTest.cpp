// Capture and present through both transfer paths, MIT-SHM and plain
// requests, on whatever screen depth tests/x11.cmake gave the server: with
// no effect steps, what the saver presents must be the screen exactly.
#include <gtest/gtest.h>

#include <string>

#include "SaverOnX.h"

namespace {

using e2e::Milliseconds;

struct TransferPath {
  const char* name;
  bool sharedMemory;
};

class X11ScreenTransferTest : public SaverOnX,
                              public ::testing::WithParamInterface<TransferPath> {};

TEST_P(X11ScreenTransferTest, PresentsTheCapturedPicturePixelForPixel) {
  Settings settings;
  settings.nbCycles = 0;
  UseSettings(settings);
  const e2e::Screenshot empty = e2e::TakeScreenshot();
  ASSERT_GT(empty.width, 0);
  e2e::PictureWindow picture(0, 0, empty.width, empty.height);
  ASSERT_TRUE(picture.Ready());
  const e2e::Screenshot before = e2e::TakeScreenshot();

  std::vector<std::string> environment;
  if (!GetParam().sharedMemory) environment.push_back("VITRASCOPE_X11_NO_SHM=1");
  auto saver = StartSaver({"/s"}, environment);
  ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
  // Covered by another picture, the screen shows the captured one again only
  // through the saver's own frames.
  e2e::PictureWindow intruder(empty.width / 4, empty.height / 4, empty.width / 2, empty.height / 2,
                              5);
  ASSERT_TRUE(intruder.Ready());
  EXPECT_TRUE(e2e::WaitForScreen(before, Milliseconds(5000)))
      << e2e::TakeScreenshot().DifferingPixels(before) << " pixels differ";
  EndByMouse(*saver);
  const std::string expected = GetParam().sharedMemory ? "shm=1" : "shm=0";
  EXPECT_NE(saver->Stderr().find(expected), std::string::npos) << saver->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Paths, X11ScreenTransferTest,
                         ::testing::Values(TransferPath{"SharedMemory", true},
                                           TransferPath{"PlainRequests", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
