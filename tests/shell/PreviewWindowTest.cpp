// Preview (/p and the host window's handle) and debug mode through WinMain,
// on the offscreen screen: both copy the saver first; a preview draws the
// thumbnail into the host's place and melts it for 50 frames, and a bad
// request gets its message box before anything is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/InstallFolders.h"
#include "tests/ScratchRegistry.h"
#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/ProcessArguments.h"
#include "platform/linux/WindowTable.h"
#include "platform/offscreen/Offscreen.h"
#include "shell/ShellState.h"

namespace {

using platform::offscreen::GetScreen;
using platform::offscreen::Screen;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uintptr_t kHost = 4711;
constexpr RECT kHostRect{100, 200, 252, 312};
// A run still going after this many frames is stopped by the test.
constexpr int kGiveUpFrames = 200;
constexpr WPARAM kStoppedByTest = 0x5151;

class PreviewWindowTest : public ScratchRegistry {
 protected:
  void SetUp() override {
    ScratchRegistry::SetUp();
    StartAfresh();
  }

  // Before each case of a table as well.
  void StartAfresh() {
    std::filesystem::remove(folders_.System() / "vitrascope.scr");
    platform::offscreen::Reset(kScreenWidth, kScreenHeight);
    platform::ClearMessageQueue();
    g_drawRegion = DrawRegion{};
    g_cursor = CursorRecord{};
    folders_.PutSaver("the saver");
    captured_ = GetScreen();
  }

  // WinMain with the command line and the argument vector the runtime
  // would make of it (split at blanks). afterPresent(n) runs after the n-th
  // present, the thumbnail's included.
  int RunWinMain(const std::string& commandLine,
                 const std::function<void(int presents)>& afterPresent = nullptr) {
    arguments_ = {"vitrascope.scr"};
    for (size_t start = 0; start < commandLine.size();) {
      const size_t end = std::min(commandLine.find(' ', start), commandLine.size());
      if (end > start) arguments_.push_back(commandLine.substr(start, end - start));
      start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments_) argv.push_back(argument.data());
    argv.push_back(nullptr);
    platform::SetProcessArguments(static_cast<int>(arguments_.size()), argv.data());
    platform::offscreen::SetPresentHook([&afterPresent](int presents) {
      if (afterPresent) afterPresent(presents);
      if (presents == kGiveUpFrames) PostMessageA(nullptr, WM_DESTROY, kStoppedByTest, 0);
    });
    std::string line = commandLine;
    const int result = WinMain(nullptr, nullptr, line.data(), SW_SHOW);
    platform::offscreen::SetPresentHook(nullptr);
    platform::SetProcessArguments(0, nullptr);
    return result;
  }

  // True when every pixel outside [left, right) x [top, bottom) is as captured.
  bool UnchangedOutside(int left, int top, int right, int bottom) const {
    const Screen& now = GetScreen();
    for (int y = 0; y < now.height; ++y) {
      for (int x = 0; x < now.width; ++x) {
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        if (!inside && now.At(x, y) != captured_.At(x, y)) return false;
      }
    }
    return true;
  }

  static int ChangedInside(const Screen& before, const RECT& rect) {
    int changed = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x)
        changed += GetScreen().At(x, y) != before.At(x, y);
    }
    return changed;
  }

  InstallFolders folders_;
  Screen captured_;
  std::vector<std::string> arguments_;
};

TEST_F(PreviewWindowTest, BadRequestsGetTheirMessageAfterTheCopy) {
  struct Case {
    const char* commandLine;
    const char* message;
  };
  const Case cases[] = {
      {"/p:4711", "Preview mode impossible"},
      {"/p 4711 extra", "Preview mode impossible"},
      {"/p", "Preview mode impossible"},
      {"/p 0", "Unable to find Scrprev window"},
      {"/p abc", "Unable to find Scrprev window"},
      {"/p -0", "Unable to find Scrprev window"},
      {"/p 4712", "Unable to find Scrprev window"},   // names no window
      {"/p -4711", "Unable to find Scrprev window"},  // nor does its negative
      {"/p 99999999999999999999", "Unable to find Scrprev window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    StartAfresh();
    platform::offscreen::AddForeignWindow(kHost, kHostRect);
    EXPECT_EQ(RunWinMain(c.commandLine), 0);
    const auto& boxes = platform::offscreen::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "Preview");
    EXPECT_EQ(platform::offscreen::PresentCount(), 0);
    EXPECT_EQ(folders_.InstalledSaver(), "the saver");
  }
}

TEST_F(PreviewWindowTest, PreviewMeltsTheThumbnailInTheHostsPlaceForFiftyFrames) {
  platform::offscreen::AddForeignWindow(kHost, kHostRect);
  DrawRegion regionAtThumbnail{};
  Screen thumbnail;
  const int result = RunWinMain("/p 4711", [&](int presents) {
    if (presents == 1) {
      regionAtThumbnail = g_drawRegion;
      thumbnail = GetScreen();
    }
    // The window ignores the mouse during a preview.
    platform::offscreen::MovePointer(presents * 37 % kScreenWidth, presents * 53 % kScreenHeight);
  });

  EXPECT_EQ(result, 0);
  EXPECT_TRUE(platform::offscreen::MessageBoxes().empty());
  EXPECT_EQ(folders_.InstalledSaver(), "the saver");
  EXPECT_EQ(regionAtThumbnail.x0, 100);
  EXPECT_EQ(regionAtThumbnail.y0, 200);
  EXPECT_EQ(regionAtThumbnail.width, 152);
  EXPECT_EQ(regionAtThumbnail.height, 112);
  EXPECT_TRUE(regionAtThumbnail.preview);
  // The thumbnail, then exactly 50 frames.
  EXPECT_EQ(platform::offscreen::PresentCount(), 1 + 50);
  EXPECT_FALSE(platform::offscreen::CursorHidden());
  EXPECT_EQ(platform::offscreen::ScreenSaverSuspendCount(), 0);

  // The thumbnail fills the host's place (one more column and row than it
  // holds); the melt then works there, its plus signs reaching one pixel
  // left of and above it.
  EXPECT_GT(ChangedInside(captured_, kHostRect), 152 * 112 / 2);
  EXPECT_GT(ChangedInside(thumbnail, kHostRect), 0);
  EXPECT_TRUE(UnchangedOutside(99, 199, 253, 313));

  // The child window sits on the host.
  const platform::WindowRecord* child = platform::TopmostWindow();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parentNative, kHost);
  EXPECT_EQ(child->rect.left, kHostRect.left);
  EXPECT_EQ(child->rect.top, kHostRect.top);
  EXPECT_EQ(child->rect.right, kHostRect.right);
  EXPECT_EQ(child->rect.bottom, kHostRect.bottom);
  EXPECT_TRUE(child->style & WS_CHILD);
}

// The host can go between reading its rectangle and making the child: the
// thumbnail is drawn by then, the child cannot be made, and the preview
// fails with the message for a host that is not there.
TEST_F(PreviewWindowTest, HostGoneBeforeTheChildIsMadeEndsThePreview) {
  platform::offscreen::AddForeignWindow(kHost, kHostRect);
  const int result = RunWinMain("/p 4711", [](int presents) {
    if (presents == 1) platform::offscreen::RemoveForeignWindow(kHost);
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(platform::offscreen::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::offscreen::MessageBoxes()[0].text, "Unable to find Scrprev window");
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  EXPECT_EQ(platform::TopmostWindow(), nullptr);
}

// A host rectangle given bottom over top still names the same area.
TEST_F(PreviewWindowTest, RegionIsTheHostsRectangleWhicheverWayRound) {
  struct Case {
    RECT rect;
    DrawRegion region;
  };
  const Case cases[] = {
      {{100, 200, 252, 312}, {100, 200, 152, 112, true}},
      {{252, 200, 100, 312}, {252, 200, 152, 112, true}},  // x0 stays the left value
      {{0, 0, 640, 480}, {0, 0, 640, 480, true}},
      {{600, 450, 700, 520}, {600, 450, 100, 70, true}},  // partly off the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top));
    StartAfresh();
    platform::offscreen::AddForeignWindow(kHost, c.rect);
    DrawRegion seen{};
    RunWinMain("/p 4711", [&seen](int presents) {
      if (presents == 1) seen = g_drawRegion;
    });
    EXPECT_EQ(seen.x0, c.region.x0);
    EXPECT_EQ(seen.y0, c.region.y0);
    EXPECT_EQ(seen.width, c.region.width);
    EXPECT_EQ(seen.height, c.region.height);
    EXPECT_TRUE(seen.preview);
  }
}

// Debug mode: the copy, then the full-screen melt in an ordinary window with
// the cursor showing, until the mouse moves too far or the window is closed.
TEST_F(PreviewWindowTest, DebugRunEndsOnTheMouseOrWhenClosed) {
  struct Case {
    const char* name;
    std::function<void(int presents)> afterPresent;
    int presents;
  };
  const Case cases[] = {
      {"mouse moved beyond the threshold",
       [](int presents) {
         if (presents == 3) platform::offscreen::MovePointer(80, 50);
       },
       4},
      {"window closed",
       [](int presents) {
         if (presents == 3) PostMessageA(platform::TopmostWindow()->handle, WM_CLOSE, 0, 0);
       },
       4},
      {"a small move and a key",
       [](int presents) {
         if (presents == 3) platform::offscreen::MovePointer(60, 50);
         if (presents == 4) platform::offscreen::PressKey('A');
       },
       kGiveUpFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    platform::offscreen::MovePointer(50, 50);
    DrawRegion region{};
    const int result = RunWinMain("debug", [&](int presents) {
      if (presents == 1) region = g_drawRegion;
      c.afterPresent(presents);
    });
    EXPECT_EQ(result, c.presents == kGiveUpFrames ? static_cast<int>(kStoppedByTest) : 0);
    EXPECT_EQ(platform::offscreen::PresentCount(), c.presents);
    EXPECT_EQ(folders_.InstalledSaver(), "the saver");
    EXPECT_TRUE(platform::offscreen::MessageBoxes().empty());
    EXPECT_FALSE(platform::offscreen::CursorHidden());
    EXPECT_EQ(platform::offscreen::ScreenSaverSuspendCount(), 0);
    // The whole screen, reduced by one as for every run.
    EXPECT_EQ(region.x0, 0);
    EXPECT_EQ(region.y0, 0);
    EXPECT_EQ(region.width, kScreenWidth - 1);
    EXPECT_EQ(region.height, kScreenHeight - 1);
    EXPECT_FALSE(region.preview);
    const platform::WindowRecord* window = platform::TopmostWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->style & (WS_POPUP | WS_CHILD), 0u);
  }
}

}  // namespace
