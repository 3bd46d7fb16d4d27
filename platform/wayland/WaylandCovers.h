// The surfaces that show the picture: one per output over everything (a
// layer surface on the overlay layer, else a fullscreen toplevel), or one
// ordinary toplevel window (debug). Each shows its part of the picture from
// buffers of its own, at most one commit per frame callback.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/WaylandCapture.h"
#include "platform/wayland/WaylandDamage.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"
#include "platform/wayland/WaylandShmBuffers.h"

namespace platform::wayland {

struct PresentCounts {
  long long presented = 0;  // buffers committed
  long long dropped = 0;    // frames that found no free buffer on some surface
};

class Cover {
 public:
  enum class Kind { kLayer, kFullscreen, kWindow };
  // Over `output` (null for a window), showing `part` of the picture.
  // Commits are counted in `counts`.
  Cover(Connection& connection, Kind kind, const Output* output, const PictureRect& part,
        const char* title, PresentCounts* counts);
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  const Output* output() const { return output_; }
  wl_surface* surface() const { return surface_; }
  bool configured() const { return configured_; }
  // The compositor took the surface away (a layer surface's closed).
  bool closed() const { return closed_; }
  // A toplevel's close request (the debug window's close button).
  bool closeRequested() const { return closeRequested_; }
  const PictureRect& part() const { return part_; }
  // The layout's logical position of the surface's top-left corner.
  int32_t logicalX() const { return output_ != nullptr ? output_->x : 0; }
  int32_t logicalY() const { return output_ != nullptr ? output_->y : 0; }

  // Puts the picture's part into a free buffer and commits it, unless the
  // last commit's frame callback has not come yet: the surface is then
  // stale until the next Show. False when no buffer was free: the frame is
  // not shown here.
  bool Show(const PictureView& picture);
  // The output's captured frame, which the picture's part still equals:
  // the first Show commits it as it is, not a copy into a fresh buffer.
  void ShowFirst(KeptFrame frame) { first_ = std::move(frame); }
  // Buffers made ahead for a cover over `part` of an output, taken by the
  // cover when they fit.
  static std::unique_ptr<ShmBuffers> BuffersAhead(Connection& connection, const PictureRect& part);
  void TakeBuffers(std::unique_ptr<ShmBuffers> buffers);
  // No buffer could be made for it: it never shows anything.
  bool unshowable() const { return unshowable_; }
  // A newer picture than the one committed waits, and could go now.
  bool WantsShow() const { return stale_ && frame_ == nullptr && configured_ && !closed_; }
  // The last commit is not on the screen yet.
  bool AwaitsFrame() const { return frame_ != nullptr && !closed_; }

  // Handlers.
  void Configured(uint32_t serial, uint32_t width, uint32_t height);
  void Closed() { closed_ = true; }
  void CloseRequested() { closeRequested_ = true; }
  void FrameDone();
  void FirstReleased();

 private:
  bool MakeBuffers();
  std::string Named() const;
  void Fill(ShmBuffers::Buffer& buffer, const PictureView& picture) const;
  bool CommitFirst();
  void Commit(wl_buffer* buffer, const std::vector<RowBand>& damage);

  Connection& connection_;
  Kind kind_;
  const Output* output_;
  PictureRect part_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  bool configured_ = false;
  bool closed_ = false;
  bool closeRequested_ = false;
  bool unshowable_ = false;
  int32_t width_ = 0;  // configured, logical
  int32_t height_ = 0;
  std::unique_ptr<ShmBuffers> buffers_;
  bool buffersSet_ = false;                 // buffers_ fit, and the surface's scale is set
  wl_callback* frame_ = nullptr;            // the last commit's, until it is done
  bool stale_ = false;                      // a newer picture than the committed one waits
  int committed_ = -1;                      // what the surface shows (-1: none of buffers_)
  KeptFrame first_;                         // until the first Show
  std::unique_ptr<ShmMemory> firstMemory_;  // then shown, until released
  wl_buffer* firstBuffer_ = nullptr;        // over firstMemory_
  PresentCounts* counts_;
};

}  // namespace platform::wayland
