// The preview and debug mode on a real X server: the real binary in the
// place of a host window (the probe's picture window), its pictures compared
// pixel for pixel with what vitrascope-render draws for the same desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/InstallFolders.h"
#include "SaverOnX.h"
#include "tools/render/ImageFile.h"

namespace {

using e2e::Milliseconds;

namespace fs = std::filesystem;

// The host window, as the display settings would show it.
constexpr int kHostX = 100;
constexpr int kHostY = 200;
constexpr int kHostWidth = 152;
constexpr int kHostHeight = 112;

std::string Decimal(const std::string& hexadecimalId) {
  return std::to_string(std::stoul(hexadecimalId, nullptr, 16));
}

render::Picture ToPicture(const e2e::Screenshot& shot) {
  render::Picture picture{shot.width, shot.height, {}};
  for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3) {
    picture.pixels.push_back(static_cast<uint32_t>(shot.rgb[i]) << 16 |
                             static_cast<uint32_t>(shot.rgb[i + 1]) << 8 | shot.rgb[i + 2]);
  }
  return picture;
}

// [left, right) x [top, bottom).
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Box kHost{kHostX, kHostY, kHostX + kHostWidth, kHostY + kHostHeight};

// Pixels of `shot` that differ from `picture` where `counted` says.
template <typename Counted>
long DifferingWhere(const e2e::Screenshot& shot, const render::Picture& picture, Counted counted) {
  const render::Picture mine = ToPicture(shot);
  if (mine.width != picture.width || mine.height != picture.height) return -1;
  long differing = 0;
  for (int y = 0; y < mine.height; ++y) {
    for (int x = 0; x < mine.width; ++x) {
      if (!counted(x, y)) continue;
      const size_t i = static_cast<size_t>(y) * mine.width + x;
      differing += mine.pixels[i] != picture.pixels[i];
    }
  }
  return differing;
}

// Outside the rectangle [left, right) x [top, bottom) only when one is given.
long Differing(const e2e::Screenshot& shot, const render::Picture& picture, int left = 0,
               int top = 0, int right = 0, int bottom = 0) {
  const Box skipped{left, top, right, bottom};
  return DifferingWhere(shot, picture, [&](int x, int y) { return !skipped.Holds(x, y); });
}

// Inside `box`, but for `hole`.
long DifferingInside(const e2e::Screenshot& shot, const render::Picture& picture, const Box& box,
                     const Box& hole = {}) {
  return DifferingWhere(shot, picture,
                        [&](int x, int y) { return box.Holds(x, y) && !hole.Holds(x, y); });
}

class PreviewOnXTest : public SaverOnX {
 protected:
  void SetUp() override {
    SaverOnX::SetUp();
    folders_.PutSaver("the saver, as built");
    // A desktop with something on it, and the host on top.
    desktop_ = std::make_unique<e2e::PictureWindow>(20, 20, 600, 440, 1);
    host_ = std::make_unique<e2e::PictureWindow>(kHostX, kHostY, kHostWidth, kHostHeight);
    ASSERT_TRUE(desktop_->Ready() && host_->Ready());
  }

  // What vitrascope-render makes of `desktop` with `options`.
  render::Picture Rendered(const e2e::Screenshot& desktop, std::vector<std::string> options) {
    const fs::path input = folders_.Root() / "desktop.ppm";
    const fs::path output = folders_.Root() / "rendered.ppm";
    std::string error;
    EXPECT_TRUE(render::WritePictureFile(input, ToPicture(desktop), error)) << error;
    std::vector<std::string> command = {VITRASCOPE_RENDER_BINARY};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--preview", "100,200,152,112", input, output});
    const e2e::ToolResult result = e2e::RunTool(command);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    render::Picture picture;
    EXPECT_TRUE(render::ReadPictureFile(output, picture, error)) << error;
    return picture;
  }

  // Runs the preview in the host to its end; its exit code, -1 when it did
  // not end by itself.
  int RunPreview(std::string* errors = nullptr) {
    auto saver = StartSaver({"/p", Decimal(host_->Id())});
    const std::optional<int> code = saver->WaitForExit(Milliseconds(20000));
    if (errors != nullptr) *errors = saver->Stderr();
    return code.value_or(-1);
  }

  static bool SawFrames(const std::string& errors, int frames) {
    return errors.find("frames=" + std::to_string(frames) + " ") != std::string::npos;
  }

  InstallFolders folders_;
  std::unique_ptr<e2e::PictureWindow> desktop_;
  std::unique_ptr<e2e::PictureWindow> host_;
};

// Without steps every frame shows the thumbnail as it was drawn.
TEST_F(PreviewOnXTest, ThumbnailIsWhatTheRenderToolDraws) {
  Settings settings;
  settings.nbCycles = 0;
  UseSettings(settings);
  const e2e::Screenshot before = e2e::TakeScreenshot();
  const render::Picture expected = Rendered(before, {"--cycles", "0"});

  std::string errors;
  EXPECT_EQ(RunPreview(&errors), 0) << errors;
  const e2e::Screenshot after = e2e::TakeScreenshot();
  EXPECT_EQ(DifferingInside(after, expected, kHost), 0);
  // The thumbnail and 50 frames.
  EXPECT_TRUE(SawFrames(errors, 51)) << errors;
  EXPECT_GT(Differing(after, ToPicture(before)), kHostWidth * kHostHeight / 2);
  // Drawn into the host, nowhere else.
  EXPECT_EQ(Differing(after, ToPicture(before), kHost.left, kHost.top, kHost.right, kHost.bottom),
            0);
}

TEST_F(PreviewOnXTest, FiftyFramesMeltAsTheRenderToolMelts) {
  const e2e::Screenshot before = e2e::TakeScreenshot();
  const render::Picture expected = Rendered(before, {"--effect", "0", "--cycles", "5000"});
  const render::Picture thumbnail = Rendered(before, {"--cycles", "0"});

  std::string errors;
  EXPECT_EQ(RunPreview(&errors), 0) << errors;
  const e2e::Screenshot after = e2e::TakeScreenshot();
  EXPECT_EQ(DifferingInside(after, expected, kHost), 0);
  EXPECT_GT(DifferingInside(after, thumbnail, kHost), 0) << "nothing melted";
  EXPECT_EQ(Differing(after, ToPicture(before), kHost.left, kHost.top, kHost.right, kHost.bottom),
            0);
  EXPECT_TRUE(SawFrames(errors, 51)) << errors;
  EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
  EXPECT_EQ(folders_.InstalledSaver(), "the saver, as built");
}

// A window over part of the host (another program's, say) keeps every
// pixel: the server clips the preview to what shows of its host, which
// shows the thumbnail. (The frames then start from the screen as it
// shows, the covering window too, so only the thumbnail is compared.)
TEST_F(PreviewOnXTest, WindowOverTheHostKeepsEveryPixel) {
  Settings settings;
  settings.nbCycles = 0;
  UseSettings(settings);
  const Box over{kHostX + 60, kHostY + 40, kHostX + 180, kHostY + 90};
  e2e::PictureWindow covering(over.left, over.top, over.right - over.left, over.bottom - over.top,
                              4);
  ASSERT_TRUE(covering.Ready());
  const e2e::Screenshot before = e2e::TakeScreenshot();
  const render::Picture expected = Rendered(before, {"--cycles", "0"});

  std::string errors;
  EXPECT_EQ(RunPreview(&errors), 0) << errors;
  const e2e::Screenshot after = e2e::TakeScreenshot();
  EXPECT_EQ(DifferingInside(after, ToPicture(before), over), 0);
  EXPECT_EQ(DifferingInside(after, expected, kHost, over), 0);
  EXPECT_GT(DifferingInside(after, ToPicture(before), kHost, over), kHostWidth * kHostHeight / 4)
      << "the host's own part was not drawn";
  EXPECT_EQ(Differing(after, ToPicture(before), kHost.left, kHost.top, kHost.right, kHost.bottom),
            0);
  EXPECT_TRUE(SawFrames(errors, 51)) << errors;
}

// The preview leaves the pointer, the input and the X screen saver alone,
// and the screen outside the host stays as it was while it runs.
TEST_F(PreviewOnXTest, RunLeavesTheRestOfTheScreenAndTheSystemAlone) {
  Settings settings;
  settings.nbCycles = 400000;  // a run long enough to look at
  UseSettings(settings);
  const e2e::Screenshot before = e2e::TakeScreenshot();
  const std::string screenSaver = e2e::ScreenSaverState();
  auto saver = StartSaver({"/p", Decimal(host_->Id())});
  int looks = 0;
  while (saver->Running() && looks < 5) {
    const e2e::Screenshot now = e2e::TakeScreenshot();
    // The thumbnail's extra column and row, and the plus signs at the
    // host's left and top edges, fall outside the host: not drawn.
    EXPECT_EQ(Differing(now, ToPicture(before), kHost.left, kHost.top, kHost.right, kHost.bottom),
              0);
    EXPECT_EQ(e2e::GrabState(), "keyboard=free pointer=free");
    EXPECT_EQ(e2e::ScreenSaverState(), screenSaver);
    // The mouse does not end a preview.
    e2e::MovePointer(kPointerX + 100 * (looks % 2), kPointerY);
    ++looks;
  }
  EXPECT_GT(looks, 1) << "the run was over before it could be looked at";
  const std::optional<int> code = saver->WaitForExit(Milliseconds(60000));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << saver->Stderr();
  EXPECT_TRUE(SawFrames(saver->Stderr(), 51)) << saver->Stderr();
}

// The host closes while the preview runs (the display settings went away):
// the child goes with it, the run ends at the next frame and exits with 0,
// with no X error.
TEST_F(PreviewOnXTest, HostDestroyedDuringTheRunEndsItCleanly) {
  Settings settings;
  settings.nbCycles = 2000000;  // 50 frames take long enough to interrupt
  UseSettings(settings);
  auto saver = StartSaver({"/p", Decimal(host_->Id())});
  const std::string host = host_->Id();
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        return e2e::RunTool({"xwininfo", "-children", "-id", host}).out.find("1 child") !=
               std::string::npos;
      },
      Milliseconds(10000)))
      << saver->Stderr();
  host_.reset();
  const std::optional<int> code = saver->WaitForExit(Milliseconds(20000));
  ASSERT_TRUE(code.has_value()) << saver->Stderr();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(saver->Stderr().find("X error"), std::string::npos) << saver->Stderr();
  EXPECT_FALSE(SawFrames(saver->Stderr(), 51)) << "it ran all 50 frames: " << saver->Stderr();
}

// Requests the preview cannot serve: a box captioned "Preview" (answered
// with Return), exit code 0, nothing drawn; the saver is copied all the same.
TEST_F(PreviewOnXTest, BadHostsGetAMessageAndNothingIsDrawn) {
  std::string gone;
  {
    e2e::PictureWindow shortLived(300, 50, 40, 40, 2);
    ASSERT_TRUE(shortLived.Ready());
    gone = Decimal(shortLived.Id());
  }
  e2e::PictureWindow hidden(300, 50, 40, 40, 3);
  ASSERT_TRUE(hidden.Ready());
  ASSERT_EQ(e2e::RunTool({"xdotool", "windowunmap", "--sync", hidden.Id()}).exitCode, 0);
  const e2e::Screenshot before = e2e::TakeScreenshot();

  const std::vector<std::vector<std::string>> requests = {
      {"/p", gone},                  // names no window any more
      {"/p", Decimal(hidden.Id())},  // not viewable
      {"/p", "0"},
      {"/p", "abc"},
      {"/p:" + Decimal(host_->Id())},  // the handle in the wrong place
      {"/p", Decimal(host_->Id()), "extra"},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.back());
    fs::remove(folders_.System() / "vitrascope.scr");
    auto saver = StartSaver(request);
    const std::string box = e2e::WaitForViewableWindow("Preview", Milliseconds(10000));
    ASSERT_FALSE(box.empty()) << saver->Stderr();
    EXPECT_EQ(folders_.InstalledSaver(), "the saver, as built");
    e2e::PressKey("Return");
    const std::optional<int> code = saver->WaitForExit(Milliseconds(10000));
    ASSERT_TRUE(code.has_value()) << "the box did not go";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(e2e::WaitForScreen(before, Milliseconds(5000)))
        << e2e::TakeScreenshot().DifferingPixels(before) << " pixels differ";
    EXPECT_EQ(saver->Stderr().find("X error"), std::string::npos) << saver->Stderr();
  }
}

// Debug mode: the copy, then the melt in an ordinary window of the screen's
// size, with nothing grabbed, until the window is closed or the mouse moves
// too far.
TEST_F(PreviewOnXTest, DebugRunsInAnOrdinaryWindowUntilClosedOrMoved) {
  const std::string screenSaver = e2e::ScreenSaverState();
  for (const bool byClosing : {true, false}) {
    SCOPED_TRACE(byClosing ? "closed" : "mouse moved");
    fs::remove(folders_.System() / "vitrascope.scr");
    auto saver = StartSaver({"debug"});
    const std::string window = WaitForSaverWindow();
    ASSERT_FALSE(window.empty()) << saver->Stderr();
    EXPECT_EQ(folders_.InstalledSaver(), "the saver, as built");
    const e2e::WindowInfo info = e2e::InspectWindow(window);
    EXPECT_FALSE(info.overrideRedirect);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(e2e::GrabState(), "keyboard=free pointer=free");
    EXPECT_EQ(e2e::ScreenSaverState(), screenSaver);
    e2e::PressKey("Escape");
    EXPECT_TRUE(KeepsRunningFor(*saver, 500)) << "a key ended it";
    if (byClosing) {
      ASSERT_EQ(e2e::RunTool({VITRASCOPE_PREVIEW_TOOL, "close", window}).exitCode, 0);
      const std::optional<int> code = saver->WaitForExit(Milliseconds(10000));
      ASSERT_TRUE(code.has_value()) << "closing did not end it";
      EXPECT_EQ(*code, 0);
    } else {
      EndByMouse(*saver);
    }
    EXPECT_EQ(saver->Stderr().find("X error"), std::string::npos) << saver->Stderr();
  }
}

}  // namespace
