// The program's entry on the offscreen backend: which command line does what.
#include <gtest/gtest.h>

#include <string>

#include "tests/ScratchRegistry.h"
#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/offscreen/Offscreen.h"
#include "shell/ShellState.h"

namespace {

// Runs the program's real WinMain in the test process, once for each row of a table of command
// lines, and checks the outcome through what the offscreen backend recorded. The fixture clears
// the backend, the message queue and the shell's globals, and a present hook feeds input into a
// running saver so that WinMain returns. The return value, message boxes, present count and cursor
// state then tell the three outcomes apart.
enum class Expect { kFullScreenRun, kErrorBox, kConfiguration };

struct EntryCase {
  const char* commandLine;
  Expect expect;
  bool announced;  // the system is told that a saver runs
};

// Letter case matters: "/s" and "/S" both run full screen, but only the lower-case form is
// announced to the system. The empty command line belongs to the configuration rows, not to the
// errors.
const EntryCase kEntryCases[] = {
    {"/s", Expect::kFullScreenRun, true},       {"-s", Expect::kFullScreenRun, true},
    {"/S", Expect::kFullScreenRun, false},      {"-S", Expect::kFullScreenRun, false},
    {"/x", Expect::kErrorBox, false},           {"debugx", Expect::kErrorBox, false},
    {"DEBUG", Expect::kErrorBox, false},        {"debug ", Expect::kErrorBox, false},
    {"", Expect::kConfiguration, false},        {"/c", Expect::kConfiguration, false},
    {"-c:4711", Expect::kConfiguration, false},
};

class WinMainTest : public ScratchRegistry {
 protected:
  void SetUp() override {
    ScratchRegistry::SetUp();
    platform::offscreen::Reset(160, 120);
    platform::ClearMessageQueue();
    g_drawRegion = DrawRegion{};
    g_cursor = CursorRecord{};
  }

  // Runs WinMain; a full-screen run is ended by a mouse move of 30 pixels
  // after its second frame (or by the test after 200 frames).
  static int RunWinMain(const char* commandLine, bool* announcedWhileRunning) {
    // Gives the pointer a known start, so that the later move to (80, 50) is exactly 30 pixels.
    platform::offscreen::MovePointer(50, 50);
    platform::offscreen::SetPresentHook([announcedWhileRunning](int frame) {
      if (frame == 1) *announcedWhileRunning = platform::offscreen::ScreenSaverRunning();
      if (frame == 2) platform::offscreen::MovePointer(80, 50);
      if (frame == 200) PostMessageA(nullptr, WM_DESTROY, 99, 0);
    });
    // WinMain takes a writable char*, so the literal is copied into a string that outlives the
    // call.
    std::string line = commandLine;
    const int result = WinMain(nullptr, nullptr, line.data(), SW_SHOW);
    // The hook holds a pointer to the caller's local variable and must not stay installed after
    // this returns.
    platform::offscreen::SetPresentHook(nullptr);
    return result;
  }
};

TEST_F(WinMainTest, EachCommandLineDoesItsJob) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(std::string("command line \"") + c.commandLine + "\"");
    // gtest has run SetUp only once for the whole table; the counts expected below are for a
    // single run.
    SetUp();
    bool announcedWhileRunning = false;
    const int result = RunWinMain(c.commandLine, &announcedWhileRunning);
    const auto& boxes = platform::offscreen::MessageBoxes();
    switch (c.expect) {
      case Expect::kFullScreenRun:
        EXPECT_EQ(result, 0);
        // The move comes during frame 2 and one more frame is still presented before the loop
        // ends, hence 3. A run ended by the fallback at frame 200 fails here.
        EXPECT_EQ(platform::offscreen::PresentCount(), 3);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(platform::offscreen::CursorHidden());
        EXPECT_EQ(announcedWhileRunning, c.announced);
        EXPECT_EQ(platform::offscreen::ScreenSaverSuspendCount(), c.announced ? 1 : 0);
        EXPECT_FALSE(platform::offscreen::ScreenSaverRunning());
        break;
      case Expect::kErrorBox:
        EXPECT_EQ(result, 0);
        // ASSERT leaves the test at once, which keeps boxes[0] from being read when there is no
        // box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Ligne de commande non reconnu");
        EXPECT_EQ(boxes[0].caption, "VITRASCOPE");
        EXPECT_EQ(platform::offscreen::PresentCount(), 0);
        EXPECT_FALSE(platform::offscreen::CursorHidden());
        break;
      case Expect::kConfiguration:
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(platform::offscreen::PresentCount(), 0);
        break;
    }
  }
}

TEST_F(WinMainTest, LoadsTheTitleAndClassName) {
  // No frame is presented for "/x", so the hook never writes this.
  bool unused = false;
  RunWinMain("/x", &unused);
  EXPECT_STREQ(g_title, "Vitrascope");
  EXPECT_STREQ(g_className, "VITRASCOPE");
}

}  // namespace
