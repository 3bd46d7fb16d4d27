// A full-screen run on the offscreen screen, driven between frames.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/Settings.h"
#include "shell/SaverClass.h"
#include "shell/SaverLoop.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

class SaverRun : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  // A run still going after this many frames is stopped by the test, with
  // a WM_DESTROY that carries kStoppedByTest.
  static constexpr int kGiveUpFrames = 40;
  static constexpr WPARAM kStoppedByTest = 0x5151;

  struct Outcome {
    int frames = 0;
    WPARAM result = 0;  // RunSaverLoop's
    bool stoppedByTest = false;
  };

  void SetUp() override {
    platform::offscreen::Reset(kWidth, kHeight);
    platform::ClearMessageQueue();
    g_settings = Settings{};
    g_settings.nbCycles = 100;  // quick frames; the mouse rules do not depend on it
    g_drawRegion = DrawRegion{};
    g_cursor = CursorRecord{};
    std::strcpy(g_title, "Vitrascope");
    std::strcpy(g_className, "VITRASCOPE");
    RegisterSaverClass();
  }

  // The full-screen window, made with the pointer at (x, y).
  static void OpenFullScreenWindow(int x, int y) {
    platform::offscreen::MovePointer(x, y);
    ASSERT_EQ(CreateSaverWindow(kModeFullScreenAnnounced), 1);
  }

  // Runs the frame loop; afterFrame(n) acts after the n-th frame is presented.
  static Outcome RunFrames(const std::function<void(int frame)>& afterFrame = nullptr,
                           int giveUpFrames = kGiveUpFrames) {
    platform::offscreen::SetPresentHook([&afterFrame, giveUpFrames](int frame) {
      if (afterFrame) afterFrame(frame);
      if (frame == giveUpFrames) PostMessageA(nullptr, WM_DESTROY, kStoppedByTest, 0);
    });
    const WPARAM result = RunSaverLoop(kModeFullScreenAnnounced);
    platform::offscreen::SetPresentHook(nullptr);
    return {platform::offscreen::PresentCount(), result, result == kStoppedByTest};
  }
};
