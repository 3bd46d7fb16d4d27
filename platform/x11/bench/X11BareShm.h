// The display's own limits, for the benchmarks to set the saver's transfers
// against: one full-screen MIT-SHM put or get of an image already in the
// screen's format, with nothing of the saver around it. Free of Xlib, so
// that the benchmarks need no X headers.
#pragma once

#include <memory>

namespace platform::x11::bench {

class BareShmScreen {
 public:
  // Null when no display opens (DISPLAY) or it has no usable MIT-SHM.
  static std::unique_ptr<BareShmScreen> Open();
  ~BareShmScreen();
  BareShmScreen(const BareShmScreen&) = delete;
  BareShmScreen& operator=(const BareShmScreen&) = delete;

  int Width() const;
  int Height() const;
  // XShmPutImage of the whole screen-sized image onto the root, then XSync.
  void Put();
  // Two images put in turn, each queued behind the other's put: the put of
  // one, then the wait for the other's completion event only, as a loop
  // that rewrites the other meanwhile would. The first call makes the second
  // image; false when it cannot.
  bool PutPipelined();
  // XShmGetImage of the whole root into the image.
  void Get();

 private:
  struct Connection;
  explicit BareShmScreen(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace platform::x11::bench
