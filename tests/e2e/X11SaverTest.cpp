// The saver on a real X server: the real binary, real input (xdotool), the
// screen read back with import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaverOnX.h"

namespace {

using e2e::Milliseconds;

constexpr int kScreenWidth = 640;  // tests/x11.cmake starts Xvfb at this size
constexpr int kScreenHeight = 480;

using X11SaverTest = SaverOnX;

// The window list and the screen are recorded before the start and compared after the end, so the
// run has to give back the stacking, the pixels and the grabs alike.
TEST_F(X11SaverTest, FullScreenRunCoversTheScreenHoldsTheInputAndLeavesNoTrace) {
  e2e::PictureWindow picture(40, 30, 400, 300);
  ASSERT_TRUE(picture.Ready());
  const std::vector<std::string> windowsBefore = e2e::TopLevelWindows();
  const e2e::Screenshot before = e2e::TakeScreenshot();
  // Two failed screenshots are both empty and compare equal, so without this check the comparison
  // after the run could pass without proving anything.
  ASSERT_FALSE(before.rgb.empty());

  auto saver = StartSaver({"/s"});
  const std::string window = WaitForSaverWindow();
  ASSERT_FALSE(window.empty()) << saver->Stderr();
  const e2e::WindowInfo info = e2e::InspectWindow(window);
  EXPECT_TRUE(info.overrideRedirect);
  EXPECT_TRUE(info.viewable);
  EXPECT_EQ(info.x, 0);
  EXPECT_EQ(info.y, 0);
  EXPECT_EQ(info.width, kScreenWidth);
  EXPECT_EQ(info.height, kScreenHeight);
  // The list runs from the topmost window down, so the saver in front means that no other window
  // lies over it.
  EXPECT_EQ(e2e::TopLevelWindows().front(), window);
  EXPECT_EQ(e2e::GrabState(), "keyboard=held pointer=held");
  EXPECT_TRUE(KeepsRunningFor(*saver, 1000));

  EndByMouse(*saver);
  EXPECT_TRUE(e2e::WaitForScreen(before, Milliseconds(5000)))
      << "the windows under the saver did not come back as they were";
  EXPECT_EQ(e2e::TopLevelWindows(), windowsBefore);
  EXPECT_EQ(e2e::GrabState(), "keyboard=free pointer=free");
}

// From (150, 120) the pointer goes to (170, 120), (170, 140) and (170, 161): steps of 20 in x, 20
// in y and 21 in y. The last target is written as +41 because it counts from the start, while the
// step counts from the place before. The pauses let the saver react to one step before the next
// arrives.
TEST_F(X11SaverTest, MovesOfTwentyKeepItRunningAndTwentyOneEndsIt) {
  auto saver = StartSaver({"/s"});
  ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
  e2e::MovePointer(kPointerX + 20, kPointerY);
  EXPECT_TRUE(KeepsRunningFor(*saver, 400)) << "a move of 20 in x ended it";
  e2e::MovePointer(kPointerX + 20, kPointerY + 20);
  EXPECT_TRUE(KeepsRunningFor(*saver, 400)) << "a move of 20 in y ended it";
  e2e::MovePointer(kPointerX + 20, kPointerY + 41);
  const std::optional<int> code = saver->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(code.has_value()) << "a move of 21 did not end it";
  EXPECT_EQ(*code, 0);
}

TEST_F(X11SaverTest, NegativeThresholdEndsOnTheFirstMove) {
  Settings settings;
  settings.threshold = -1;
  // SetUp has already stored the defaults; this replaces them and has to come before StartSaver,
  // since the saver reads its settings at the start.
  UseSettings(settings);
  auto saver = StartSaver({"/s"});
  ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
  // The pointer rests for 300 ms first, so that the end can be put down to the move of 1 and not
  // to the start itself.
  EXPECT_TRUE(KeepsRunningFor(*saver, 300));
  e2e::MovePointer(kPointerX + 1, kPointerY);
  const std::optional<int> code = saver->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(code.has_value()) << "a move of 1 did not end it";
  EXPECT_EQ(*code, 0);
}

// The keys and clicks go out in one burst and the saver is watched once, after the last of them.
// The pointer stays where SetUp put it, so no motion mixes in, and EndByMouse then shows that the
// saver still reacts to a real move.
TEST_F(X11SaverTest, KeysAndClicksDoNotEndIt) {
  auto saver = StartSaver({"/s"});
  ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
  for (const char* key : {"Escape", "a", "Return", "space", "alt+F4"}) e2e::PressKey(key);
  e2e::Click(1);
  e2e::Click(3);
  EXPECT_TRUE(KeepsRunningFor(*saver, 700));
  EndByMouse(*saver);
}

TEST_F(X11SaverTest, WithoutStepsEveryFrameShowsTheCapturedPicture) {
  Settings settings;
  settings.nbCycles = 0;
  UseSettings(settings);
  e2e::PictureWindow picture(40, 30, 400, 300);
  ASSERT_TRUE(picture.Ready());
  // Taken while the picture is up and before the saver starts, so it holds what the saver is
  // expected to capture.
  const e2e::Screenshot before = e2e::TakeScreenshot();

  auto saver = StartSaver({"/s"});
  const std::string window = WaitForSaverWindow();
  ASSERT_FALSE(window.empty()) << saver->Stderr();
  // Another picture shown over the saver: the saver rises above it again
  // and its next frames paint the captured picture over it.
  e2e::PictureWindow intruder(100, 100, 300, 200, 1);
  ASSERT_TRUE(intruder.Ready());
  // The intruder is still alive at this point, so a screen equal to `before` means that it is
  // completely covered again, not that it has gone.
  EXPECT_TRUE(e2e::WaitForScreen(before, Milliseconds(5000)))
      << e2e::TakeScreenshot().DifferingPixels(before) << " pixels differ";
  EXPECT_EQ(e2e::TopLevelWindows().front(), window);
  EndByMouse(*saver);
}

TEST_F(X11SaverTest, WithTheDefaultsThePictureMelts) {
  // The picture fills the whole screen, so a changed pixel anywhere counts as a change to the
  // picture.
  e2e::PictureWindow picture(0, 0, kScreenWidth, kScreenHeight);
  ASSERT_TRUE(picture.Ready());
  const e2e::Screenshot before = e2e::TakeScreenshot();
  auto saver = StartSaver({"/s"});
  ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
  // A twentieth of the screen: 640 * 480 / 20 = 15360 pixels.
  const long enough = kScreenWidth * kScreenHeight / 20;
  long differing = 0;
  // The count is assigned inside the condition so that the failure message can show the last one
  // measured. A failed screenshot is 0 by 0 and counts 0 pixels, so it cannot pass for melting.
  EXPECT_TRUE(e2e::WaitUntil(
      [&] { return (differing = e2e::TakeScreenshot().DifferingPixels(before)) > enough; },
      Milliseconds(5000)))
      << "only " << differing << " pixels changed";
  EndByMouse(*saver);
}

// The X server's own screen saver is set to start after 1 second without input. Left idle, a run
// with /S must let it start, while a run with /s must hold it back until the run is over.
TEST_F(X11SaverTest, OnlyTheAnnouncedRunSuspendsTheXScreenSaver) {
  ASSERT_EQ(e2e::RunTool({"xset", "s", "1", "0"}).exitCode, 0);
  auto screenSaverIs = [](const char* state) { return e2e::ScreenSaverState() == state; };
  {
    SCOPED_TRACE("/S");
    auto saver = StartSaver({"/S"});
    ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
    EXPECT_TRUE(e2e::WaitUntil([&] { return screenSaverIs("on"); }, Milliseconds(6000)));
    EndByMouse(*saver);
  }
  // The pointer moves of EndByMouse count as input and switch the X screen saver off again. The
  // next part has to begin from "off", or it would see the state left by the /S run.
  ASSERT_TRUE(e2e::WaitUntil([&] { return screenSaverIs("off"); }, Milliseconds(3000)));
  {
    SCOPED_TRACE("/s");
    auto saver = StartSaver({"/s"});
    ASSERT_FALSE(WaitForSaverWindow().empty()) << saver->Stderr();
    // This wait is meant to run out: 3 seconds are three times the idle time that would start the
    // X screen saver.
    EXPECT_FALSE(e2e::WaitUntil([&] { return screenSaverIs("on"); }, Milliseconds(3000)))
        << "the X screen saver started while /s ran";
    EndByMouse(*saver);
  }
  EXPECT_TRUE(e2e::WaitUntil([&] { return screenSaverIs("on"); }, Milliseconds(6000)))
      << "the X screen saver stayed suspended after the run";
}

TEST_F(X11SaverTest, UnrecognisedCommandLinesShowTheMessageBoxUntilOk) {
  // Each entry reaches the saver as a single argument, with its trailing space, because no shell
  // comes between to split or trim it.
  const std::vector<std::string> commandLines = {"/x", "debugx", "DEBUG", "debug "};
  for (const std::string& commandLine : commandLines) {
    SCOPED_TRACE("command line \"" + commandLine + "\"");
    auto saver = StartSaver({commandLine});
    const std::string box = e2e::WaitForViewableWindow("VITRASCOPE", Milliseconds(10000));
    ASSERT_FALSE(box.empty()) << saver->Stderr();
    // The names differ only in letter case, which FindViewableWindow respects: the box
    // "VITRASCOPE" is up, and the full-screen window "Vitrascope" must not be.
    EXPECT_TRUE(e2e::FindViewableWindow("Vitrascope").empty());
    EXPECT_TRUE(KeepsRunningFor(*saver, 200)) << "it did not wait for the answer";
    // The first box is answered with a click and the others with the Return key, so both ways of
    // closing it are covered.
    if (commandLine == "/x") {
      // The OK button sits centred at the bottom of the box.
      const e2e::WindowInfo info = e2e::InspectWindow(box);
      e2e::MovePointer(info.x + info.width / 2, info.y + info.height - 33);
      e2e::Click(1);
    } else {
      e2e::PressKey("Return");
    }
    const std::optional<int> code = saver->WaitForExit(Milliseconds(5000));
    ASSERT_TRUE(code.has_value()) << "the box did not close";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(e2e::FindViewableWindow("VITRASCOPE").empty());
  }
}

TEST_F(X11SaverTest, LosingTheDisplayEndsTheRunWithAClearMessage) {
  e2e::PictureWindow picture(40, 30, 400, 300);
  ASSERT_TRUE(picture.Ready());
  const e2e::Screenshot before = e2e::TakeScreenshot();
  auto saver = StartSaver({"/s"});
  const std::string window = WaitForSaverWindow();
  ASSERT_FALSE(window.empty()) << saver->Stderr();
  // The server drops the saver's connection, as when the display goes away.
  e2e::RunTool({"xdotool", "windowkill", window});
  const std::optional<int> code = saver->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(saver->Stderr().find("vitrascope: lost the X display"), std::string::npos)
      << saver->Stderr();
  // With its connection gone the saver can no longer undo anything on the display. The server
  // itself destroys the windows and releases the grabs of a closed client, and these two checks
  // wait for that result.
  EXPECT_TRUE(e2e::WaitForScreen(before, Milliseconds(5000)));
  EXPECT_EQ(e2e::GrabState(), "keyboard=free pointer=free");
}

TEST_F(X11SaverTest, WithoutADisplayItSaysSoAndExitsWithOne) {
  // The bare name removes DISPLAY from the saver's environment only; the test process keeps its
  // own.
  auto saver = StartSaver({"/s"}, {"DISPLAY"});
  const std::optional<int> code = saver->WaitForExit(Milliseconds(5000));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(saver->Stderr().find("no display"), std::string::npos) << saver->Stderr();
}

}  // namespace
