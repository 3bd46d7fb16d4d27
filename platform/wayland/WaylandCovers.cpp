// BACKEND      wayland: the surfaces that cover the outputs.
// SUPPORTS     zwlr_layer_surface_v1 on the overlay layer, all four edges
//              anchored, exclusive zone -1, exclusive keyboard; else a
//              fullscreen xdg_toplevel on the output; an ordinary
//              xdg_toplevel for debug. Buffers of the output's pixels shown
//              one for one (set_buffer_scale, or a viewport for fractional
//              scales); three buffers a surface, or made ahead; the
//              output's captured frame as the first commit where it is
//              kept; commits paced by frame callbacks; damage by bands of
//              rows.
// LIMITATIONS  a surface's buffers keep the size of the first configure.
// DEPENDS      libwayland-client, wlr-layer-shell, xdg-shell, viewporter.
#include "platform/wayland/WaylandCovers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform::wayland {
namespace {

constexpr int kBuffersPerSurface = 3;
constexpr size_t kMaxDamageBands = 16;

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                    uint32_t height) {
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  static_cast<Cover*>(data)->Configured(serial, width, height);
}
void LayerClosed(void* data, zwlr_layer_surface_v1* /*layer*/) {
  static_cast<Cover*>(data)->Closed();
}
const zwlr_layer_surface_v1_listener kLayerListener = {.configure = LayerConfigure,
                                                       .closed = LayerClosed};

struct ToplevelSize {
  int32_t width = 0;
  int32_t height = 0;
};

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Cover*>(data)->Configured(serial, 0, 0);
}
const xdg_surface_listener kXdgSurfaceListener = {.configure = SurfaceConfigure};

void ToplevelConfigure(void* data, xdg_toplevel* /*toplevel*/, int32_t width, int32_t height,
                       wl_array* /*states*/) {
  // Kept for the xdg_surface's configure that ends the sequence.
  static_cast<Cover*>(data)->Configured(0, static_cast<uint32_t>(std::max(0, width)),
                                        static_cast<uint32_t>(std::max(0, height)) | 0x80000000u);
}
void ToplevelClose(void* data, xdg_toplevel* /*toplevel*/) {
  static_cast<Cover*>(data)->CloseRequested();
}
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {.configure = ToplevelConfigure,
                                                 .close = ToplevelClose,
                                                 .configure_bounds = ToplevelBounds,
                                                 .wm_capabilities = ToplevelCapabilities};

void FrameCallbackDone(void* data, wl_callback* /*callback*/, uint32_t /*time*/);
const wl_callback_listener kFrameListener = {.done = FrameCallbackDone};

void FirstBufferReleased(void* data, wl_buffer* /*buffer*/) {
  static_cast<Cover*>(data)->FirstReleased();
}
const wl_buffer_listener kFirstBufferListener = {.release = FirstBufferReleased};

}  // namespace

Cover::Cover(Connection& connection, Kind kind, const Output* output, const PictureRect& part,
             const char* title, PresentCounts* counts)
    : connection_(connection), kind_(kind), output_(output), part_(part), counts_(counts) {
  const Globals& g = connection_.globals();
  surface_ = wl_compositor_create_surface(g.compositor);
  wl_surface_set_user_data(surface_, this);
  if (kind_ == Kind::kLayer) {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(g.layerShell, surface_, output_->output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vitrascope");
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    // Exclusive (1) from version 4; before it, 1 is plain "true".
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);
  } else {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(g.wmBase, surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title);
    xdg_toplevel_set_app_id(toplevel_, "vitrascope");
    if (kind_ == Kind::kFullscreen) xdg_toplevel_set_fullscreen(toplevel_, output_->output);
  }
  if (g.viewporter != nullptr && output_ != nullptr) {
    viewport_ = wp_viewporter_get_viewport(g.viewporter, surface_);
  }
  wl_surface_commit(surface_);
}

Cover::~Cover() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
  if (firstBuffer_ != nullptr) wl_buffer_destroy(firstBuffer_);
  buffers_.reset();
}

void Cover::Configured(uint32_t /*serial*/, uint32_t width, uint32_t height) {
  if (height & 0x80000000u) {  // a toplevel's size, ahead of its surface's configure
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height & 0x7FFFFFFFu);
    return;
  }
  if (kind_ == Kind::kLayer) {
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
  }
  configured_ = true;
}

std::unique_ptr<ShmBuffers> Cover::BuffersAhead(Connection& connection, const PictureRect& part) {
  return ShmBuffers::Make(connection.globals().shm, part.width, part.height, kBuffersPerSurface);
}

void Cover::TakeBuffers(std::unique_ptr<ShmBuffers> buffers) {
  if (!buffersSet_) buffers_ = std::move(buffers);
}

bool Cover::MakeBuffers() {
  if (buffersSet_) return true;
  int width = part_.width;
  int height = part_.height;
  if (kind_ == Kind::kWindow && width_ > 0 && height_ > 0) {
    // The window shows the picture's top-left corner, at the size it was given.
    width = std::min(width, width_);
    height = std::min(height, height_);
    part_.width = width;
    part_.height = height;
  }
  if (!buffers_ || buffers_->width() != width || buffers_->height() != height) {
    buffers_ = ShmBuffers::Make(connection_.globals().shm, width, height, kBuffersPerSurface);
  }
  if (!buffers_) return false;
  buffersSet_ = true;
  if (output_ == nullptr) return true;
  // One buffer pixel for one output pixel.
  const OutputGeometry geometry = output_->Geometry();
  const int32_t scale = output_->scale;
  if (geometry.width * scale == width && geometry.height * scale == height) {
    wl_surface_set_buffer_scale(surface_, scale);
  } else if (viewport_ != nullptr && geometry.width > 0 && geometry.height > 0) {
    wp_viewport_set_destination(viewport_, geometry.width, geometry.height);
  }
  return true;
}

std::string Cover::Named() const {
  if (output_ == nullptr) return "the window";
  return "output " + (output_->label.empty() ? std::to_string(output_->name) : output_->label);
}

void Cover::Fill(ShmBuffers::Buffer& buffer, const PictureView& picture) const {
  const int width = buffers_->width();
  const int height = buffers_->height();
  // The columns of the part that the picture has; the rest is black.
  const int x0 = std::clamp(-part_.x, 0, width);
  const int x1 = std::clamp(picture.width - part_.x, x0, width);
  for (int y = 0; y < height; ++y) {
    uint32_t* to = buffer.pixels + static_cast<ptrdiff_t>(y) * width;
    const int row = part_.y + y;
    if (row < 0 || row >= picture.height || x0 == x1) {
      std::fill_n(to, width, kOpaque);
      continue;
    }
    const uint32_t* from = picture.pixels + static_cast<ptrdiff_t>(row) * picture.pitch + part_.x;
    std::fill_n(to, x0, kOpaque);
    std::memcpy(to + x0, from + x0, sizeof(uint32_t) * static_cast<size_t>(x1 - x0));
    std::fill_n(to + x1, width - x1, kOpaque);
  }
}

bool Cover::Show(const PictureView& picture) {
  if (closed_) return true;
  // Until the surface is configured, or the compositor has used the last
  // commit, the frame waits for the next present (or the wait of a loop
  // with nothing else to do).
  stale_ = true;
  if (!configured_ || frame_ != nullptr) return true;
  if (unshowable_) return false;
  if (!MakeBuffers()) {
    // Said once: the memory will not come on the next frame either.
    unshowable_ = true;
    std::fprintf(stderr,
                 "vitrascope: no shared memory for the %dx%d buffers of %s; it shows nothing\n",
                 part_.width, part_.height, Named().c_str());
    return false;
  }
  if (first_.memory && CommitFirst()) {
    stale_ = false;
    return true;
  }
  const int index = buffers_->Free(committed_);
  if (index < 0) return false;
  ShmBuffers::Buffer& buffer = buffers_->at(index);
  Fill(buffer, picture);
  std::vector<RowBand> damage{RowBand{0, buffers_->height()}};
  if (committed_ >= 0) {
    const ShmBuffers::Buffer& shown = buffers_->at(committed_);
    damage = ChangedRows(buffer.pixels, buffers_->width(), shown.pixels, buffers_->width(),
                         buffers_->width(), buffers_->height(), kMaxDamageBands);
  }
  Commit(buffer.buffer, damage);
  buffer.busy = true;
  committed_ = index;
  stale_ = false;
  return true;
}

// The captured frame as the first picture: the compositor reads the memory
// it wrote itself, and no fresh buffer is touched before the first frame.
bool Cover::CommitFirst() {
  KeptFrame frame = std::move(first_);
  if (frame.width != buffers_->width() || frame.height != buffers_->height()) return false;
  firstBuffer_ = wl_shm_pool_create_buffer(frame.memory->pool(), 0, frame.width, frame.height,
                                           frame.stride, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(firstBuffer_, &kFirstBufferListener, this);
  firstMemory_ = std::move(frame.memory);
  Commit(firstBuffer_, {RowBand{0, buffers_->height()}});
  committed_ = -1;
  return true;
}

void Cover::FirstReleased() {
  wl_buffer_destroy(firstBuffer_);
  firstBuffer_ = nullptr;
  firstMemory_.reset();
}

void Cover::Commit(wl_buffer* buffer, const std::vector<RowBand>& damage) {
  wl_surface_attach(surface_, buffer, 0, 0);
  const bool inBufferPixels = connection_.globals().compositorVersion >= 4;
  for (const RowBand& band : damage) {
    if (inBufferPixels) {
      wl_surface_damage_buffer(surface_, 0, band.y, buffers_->width(), band.height);
    } else {
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    }
  }
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &kFrameListener, this);
  wl_surface_commit(surface_);
  ++counts_->presented;
}

void Cover::FrameDone() {
  wl_callback_destroy(frame_);
  frame_ = nullptr;
}

namespace {

void FrameCallbackDone(void* data, wl_callback* /*callback*/, uint32_t /*time*/) {
  auto* cover = static_cast<Cover*>(data);
  cover->FrameDone();
}

}  // namespace

}  // namespace platform::wayland
