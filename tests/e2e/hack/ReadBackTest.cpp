// What the hack's window shows after each present, read back from the X
// server: byte for byte the picture it holds, whether the present sent the
// whole picture or only the tiles that changed, in its own window and in a
// widget, with either brush, a few effects, few steps a frame and many,
// and few after many. A tile dropped from a present shows.
// GoogleTest before Xlib, whose None macro would clash with its own.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "effects/EffectSteps.h"
#include "effects/PreviewThumbnail.h"
#include "effects/ScreenImage.h"
#include "hack/HackDesktop.h"
#include "hack/WindowScreen.h"
#include "platform/ScreenTransfer.h"
#include "platform/x11/ForeignDisplay.h"

namespace {

// Enough for a pause of whole presents after many changes to end.
constexpr int kFrames = 60;

struct Case {
  const char* name;
  bool widget;
  int effect;
  bool full;
  int cycles;
  int firstCycles = 0;  // the first two frames', when not 0
  // A picture of noise, where nearly every step changes its pixels (the
  // made-up desktop's flat colours leave most as they were).
  bool noise = false;
};

// The test's own connection, as another client would see the window.
class Viewer {
 public:
  Viewer() : display_(XOpenDisplay(nullptr)) {}
  ~Viewer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* X() const { return display_; }

  // A top-level window of a dialog with a widget inside it, both shown.
  Window MakeWidget(int x, int y, int width, int height) {
    const Window root = DefaultRootWindow(display_);
    const Window dialog = XCreateSimpleWindow(display_, root, 0, 0, 400, 300, 0, 0, 0);
    const Window widget = XCreateSimpleWindow(display_, dialog, x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, widget);
    XMapWindow(display_, dialog);
    WaitViewable(widget);
    return widget;
  }
  void WaitViewable(Window window) {
    for (int i = 0; i < 500; ++i) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display_, window, &attributes);
      if (attributes.map_state == IsViewable) return;
      usleep(10000);
    }
    FAIL() << "window never shown";
  }

  // How many of the window's top-left width x height pixels differ from
  // the picture's (a 24-bit bottom-up one, of pictureHeight rows).
  int Differences(Window window, int width, int height, const unsigned char* bits, int pictureWidth,
                  int pictureHeight) {
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    const int stride = platform::DibStride(pictureWidth);
    int differences = 0;
    for (int y = 0; y < height && y < pictureHeight; ++y) {
      const unsigned char* row = bits + static_cast<ptrdiff_t>(pictureHeight - 1 - y) * stride;
      for (int x = 0; x < width && x < pictureWidth; ++x) {
        const unsigned long shown = XGetPixel(image, x, y) & 0xFFFFFFu;
        const unsigned long held = static_cast<unsigned long>(row[3 * x]) |
                                   static_cast<unsigned long>(row[3 * x + 1]) << 8 |
                                   static_cast<unsigned long>(row[3 * x + 2]) << 16;
        if (shown != held) ++differences;
      }
    }
    XDestroyImage(image);
    return differences;
  }

 private:
  Display* display_;
};

// The hack's way to a window's picture: its own display, the window made
// the target, the melt's image over it.
class ReadBack : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_NE(viewer_.X(), nullptr);
    display_ = platform::x11::ForeignDisplay::Open();
    ASSERT_TRUE(display_);
  }

  // Opens the case's window and its target; false on failure.
  void Open(const Case& c) {
    if (c.widget) {
      id_ = viewer_.MakeWidget(60, 40, 157, 117);
    } else {
      desktop_ = DesktopBeforeOwnWindow(*display_, false);
      if (c.noise) {
        std::mt19937 random(29);
        for (unsigned char& byte : desktop_.bits) byte = static_cast<unsigned char>(random());
      }
      id_ = display_->CreatePlainWindow(desktop_.width, desktop_.height, "read back");
      ASSERT_NE(id_, 0u);
      viewer_.WaitViewable(static_cast<Window>(id_));
    }
    ASSERT_TRUE(display_->DescribeWindow(id_, &window_));
    if (c.widget) desktop_ = DesktopForWindow(*display_, id_, window_, false);
    target_ = UseWindowWithPicture(*display_, id_, window_, desktop_, &region_);
    ASSERT_TRUE(target_);
    width_ = window_.rect.right - window_.rect.left;
    height_ = window_.rect.bottom - window_.rect.top;
  }

  int Differences(CMyScreenImage& image) {
    return viewer_.Differences(static_cast<Window>(id_), width_, height_, image.Bits(),
                               image.PictureWidth(), image.PictureHeight());
  }

  Viewer viewer_;
  std::unique_ptr<platform::x11::ForeignDisplay> display_;
  uintptr_t id_ = 0;
  platform::ForeignWindow window_;
  platform::ScreenPicture desktop_;
  std::unique_ptr<platform::x11::ForeignTarget> target_;
  DrawRegion region_;
  int width_ = 0;
  int height_ = 0;
};

TEST_P(ReadBack, EveryPresentShowsThePictureHeld) {
  const Case& c = GetParam();
  Open(c);
  Settings settings;
  settings.numEffect = c.effect;
  settings.isFull = c.full ? 1 : 0;
  settings.nbCycles = c.cycles;
  // One surface and two: the hack's pace, and every frame shown.
  for (bool oneSurface : {true, false}) {
    CMyScreenImage image(*target_);
    if (oneSurface) image.KeepOneSurface();
    image.Capture();
    if (region_.preview) {
      DrawThumbnail(image, 0, 0, width_, height_, image.Width(), image.Height());
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      const int cycles = frame < 2 && c.firstCycles != 0 ? c.firstCycles : c.cycles;
      RunEffectSteps(image, region_, settings, cycles);
      image.Present();
      target_->WaitForPresent();
      ASSERT_EQ(Differences(image), 0) << "frame " << frame << (oneSurface ? ", one surface" : "");
    }
  }
}

// The check above, shown to catch a present that leaves a changed tile out.
class LeftOut : public ReadBack {};

TEST_P(LeftOut, ATileLeftOutShows) {
  Open(GetParam());
  CMyScreenImage image(*target_);
  image.KeepOneSurface();
  image.Capture();
  image.Present();
  ASSERT_EQ(Differences(image), 0);
  // One pixel changed, and its tile's mark taken back.
  const PackedColour was = image.ReadPixel(21, 13);
  image.WritePixel(21, 13, was ^ 0x808080u);
  const platform::TileMarks tiles = target_->ChangedTiles();
  ASSERT_NE(tiles.marks, nullptr);
  tiles.marks[((13 >> tiles.shift) + 1) * tiles.pitch + (21 >> tiles.shift) + 1] = 0;
  image.Present();
  target_->WaitForPresent();
  EXPECT_EQ(Differences(image), 1);
}

const Case kCases[] = {
    {"window_effect0_plus_few", false, 0, false, 20},
    {"window_effect7_block_few", false, 7, true, 20},
    {"window_effect0_block_many", false, 0, true, 200000},
    {"window_effect7_plus_many", false, 7, false, 200000},
    {"window_noise_effect0_plus_many", false, 0, false, 200000, 0, true},
    {"window_noise_effect7_block_many", false, 7, true, 200000, 0, true},
    {"widget_effect0_plus_few", true, 0, false, 20},
    {"widget_effect7_block_many", true, 7, true, 200000},
    // Too many changes, then few: whole presents for a while, then tiles.
    {"window_noise_many_then_few", false, 0, false, 20, 200000, true},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Settings, ReadBack, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Windows, LeftOut,
                         ::testing::Values(Case{"window", false, 0, false, 0},
                                           Case{"widget", true, 0, false, 0}),
                         CaseName);

}  // namespace
