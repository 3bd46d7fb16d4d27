// BACKEND      x11: a foreign window as the screen of a picture (the
//              XScreenSaver hack).
// SUPPORTS     captures from the picture; presents into the window at
//              (0, 0), converted or from a lent surface, the latter sending
//              only the tiles changed since the last present (as the clip of
//              one put) unless they are many; the window's destruction
//              (DestroyNotify, or an error on it) and its window manager's
//              close request; its size changes (ConfigureNotify), for the
//              caller to follow; its exposures, drawn again at the next
//              present; a line of text in its bottom-left corner.
// LIMITATIONS  what an Expose uncovers stays undrawn until the next present.
// DEPENDS      Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

#include "pixels/PictureRows.h"
#include "platform/x11/X11ForeignDisplayImpl.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

constexpr int kTextMargin = 4;
// Tiles of 8 x 8 pixels, and at most one run of them in one present for
// every kPixelsPerRun pixels of the picture: the server's work on a clip of
// more costs about what a put of the whole picture does (measured on Xvfb,
// where a run of the clip costs about as much as copying 700 pixels), and
// the whole picture goes instead.
constexpr int kTileShift = 3;
constexpr size_t kPixelsPerRun = 1024;
// Once the changes were too many, this many presents send the whole picture
// (about a second's) before the steps mark again: their marking costs the
// client as much as the server's copy when it is then never used.
constexpr int kWholePresentsAfterMany = 48;

}  // namespace

X11ForeignTarget::X11ForeignTarget(X11ForeignDisplay& display, Window window, int width, int height,
                                   const ScreenPicture& picture)
    : display_(display),
      x_(display.XDisplay()),
      window_(window),
      width_(width),
      height_(height),
      newWidth_(width),
      newHeight_(height),
      picture_(picture),
      tiles_(picture.width, picture.height, kTileShift) {
  WatchResource(x_, window_, &gone_);
}

X11ForeignTarget::~X11ForeignTarget() {
  if (font_ != nullptr) XFreeFont(x_, font_);
  if (textGc_ != nullptr) XFreeGC(x_, textGc_);
  WatchResource(x_, 0, nullptr);
}

ScreenArea X11ForeignTarget::MeasureScreen() { return {0, 0, picture_.width, picture_.height}; }

void X11ForeignTarget::CaptureScreen(unsigned char* bits, int width, int height) {
  CopyPicture(picture_.bits.data(), picture_.width, picture_.height, bits, width, height, 0, 0);
}

void X11ForeignTarget::PresentScreen(const unsigned char* bits, int width, int height) {
  display_.Transfer().Present(window_, 0, 0, picture_.width, picture_.height, bits, width, height);
}

bool X11ForeignTarget::OpenPresentSurface(int index, const unsigned char* bits, int width,
                                          int height, PresentSurface* surface) {
  if (!display_.Transfer().LendSurface(index, picture_.width, picture_.height, bits, width, height,
                                       surface)) {
    return false;
  }
  // What the window shows is not known to match it.
  tiles_.MarkAll();
  return true;
}

bool X11ForeignTarget::CaptureToPresentSurface(int index, int width, int height,
                                               PresentSurface* surface) {
  // Filled from the picture straight away: the image's buffer is never
  // needed, nor its memory taken.
  if (width != picture_.width || height != picture_.height) return false;
  return OpenPresentSurface(index, picture_.bits.data(), width, height, surface);
}

bool X11ForeignTarget::PresentFromSurface(int index, int width, int height) {
  ScreenTransfer& transfer = display_.Transfer();
  const size_t mostRuns =
      static_cast<size_t>(picture_.width) * static_cast<size_t>(picture_.height) / kPixelsPerRun;
  // Unmarked steps since: the picture goes whole, and the marks start
  // afresh from it for the present after the pause.
  const bool paused = !marking_;
  if (paused && --wholePresentsLeft_ <= 0) marking_ = true;
  const bool asked = tiles_.AllMarked();
  if (!tiles_.TakeRuns(mostRuns, &runs_) || paused) {
    if (!asked && !paused) {
      marking_ = false;
      wholePresentsLeft_ = kWholePresentsAfterMany;
    }
    return transfer.PresentSurface(index, window_, 0, 0, picture_.width, picture_.height, width,
                                   height);
  }
  parts_.clear();
  for (const TileRun& run : runs_) {
    parts_.push_back(XRectangle{static_cast<short>(run.x), static_cast<short>(run.y),
                                static_cast<unsigned short>(run.width),
                                static_cast<unsigned short>(run.height)});
  }
  return transfer.PresentSurfaceParts(index, window_, picture_.width, picture_.height,
                                      parts_.data(), static_cast<int>(parts_.size()));
}

void X11ForeignTarget::WaitForPresent() { display_.Transfer().WaitForPresent(); }

void X11ForeignTarget::WaitForSurface(int index) { display_.Transfer().WaitForSurface(index); }

void X11ForeignTarget::ClosePresentSurface(int index) { display_.Transfer().ReturnSurface(index); }

void X11ForeignTarget::PumpEvents() {
  while (XPending(x_) > 0) {
    XEvent event;
    XNextEvent(x_, &event);
    HandleEvent(event);
  }
}

void X11ForeignTarget::HandleEvent(const XEvent& event) {
  if (event.xany.window != window_) return;
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window != window_) return;
      newWidth_ = event.xconfigure.width;
      newHeight_ = event.xconfigure.height;
      break;
    case Expose:
      tiles_.MarkRect(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) gone_ = true;
      break;
    case ClientMessage:
      if (event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == XInternAtom(x_, "WM_DELETE_WINDOW", True)) {
        gone_ = true;
      }
      break;
    default:
      break;
  }
}

bool X11ForeignTarget::SizeChanged(int* width, int* height) {
  if (gone_) return false;
  if (newWidth_ == width_ && newHeight_ == height_) return false;
  *width = newWidth_;
  *height = newHeight_;
  return true;
}

void X11ForeignTarget::DrawText(const char* text) {
  if (gone_) return;
  if (textGc_ == nullptr) {
    const int screen = display_.Screen();
    XGCValues values{};
    values.foreground = WhitePixel(x_, screen);
    values.background = BlackPixel(x_, screen);
    values.graphics_exposures = False;
    textGc_ = XCreateGC(x_, window_, GCForeground | GCBackground | GCGraphicsExposures, &values);
    font_ = XLoadQueryFont(x_, "fixed");
    if (font_ != nullptr) XSetFont(x_, textGc_, font_->fid);
  }
  const int length = static_cast<int>(std::strlen(text));
  const int ascent = font_ != nullptr ? font_->ascent : 10;
  const int descent = font_ != nullptr ? font_->descent : 2;
  const int baseline = height_ - kTextMargin - descent;
  XDrawImageString(x_, window_, textGc_, kTextMargin, baseline, text, length);
  XFlush(x_);
  // The picture under the text goes back with the next present, before
  // the text is drawn again.
  const int width = font_ != nullptr ? XTextWidth(font_, text, length) : 8 * length;
  tiles_.MarkRect(kTextMargin, baseline - ascent, width, ascent + descent);
}

}  // namespace platform::x11
