// BACKEND      wayland: capture through wlr-screencopy.
// SUPPORTS     zwlr_screencopy_manager_v1 versions 1 to 3, without the
//              cursor; every output at once; the shm formats of
//              WaylandPixels.cpp, y-inverted frames, transforms.
// LIMITATIONS  dmabuf-only frames are refused (shm is asked for); an
//              output that fails or does not answer in time is reported,
//              not retried.
// DEPENDS      libwayland-client, wlr-screencopy.
#include "platform/wayland/WaylandCapture.h"

#include <cstdio>

#include "platform/wayland/WaylandCaptureCopies.h"

namespace platform::wayland {
namespace {

struct Copy : OutputCopy {
  zwlr_screencopy_frame_v1* frame = nullptr;
  uint32_t version = 0;
  bool haveShm = false;
  bool copying = false;

  ~Copy() {
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (frame != nullptr) zwlr_screencopy_frame_v1_destroy(frame);
  }

  // Once the compositor has said which buffer it wants.
  void Start() {
    if (copying || failed) return;
    if (!haveShm) return Fail("it offers no shared-memory frame");
    if (BytesPerPixel(described.format) == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "its pixel format 0x%08x is not one we read",
                    described.format);
      return Fail(text);
    }
    if (!MakeBuffer()) return;
    zwlr_screencopy_frame_v1_copy(frame, buffer);
    copying = true;
  }
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1* /*frame*/, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
  auto* copy = static_cast<Copy*>(data);
  copy->described.format = format;
  copy->described.width = static_cast<int>(width);
  copy->described.height = static_cast<int>(height);
  copy->described.stride = static_cast<int>(stride);
  copy->haveShm = true;
  // Before version 3 nothing follows: the buffer is all there is.
  if (copy->version < 3) copy->Start();
}

void OnFlags(void* data, zwlr_screencopy_frame_v1* /*frame*/, uint32_t flags) {
  static_cast<Copy*>(data)->described.yInverted =
      (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void OnReady(void* data, zwlr_screencopy_frame_v1* /*frame*/, uint32_t /*sec_hi*/,
             uint32_t /*sec_lo*/, uint32_t /*nsec*/) {
  static_cast<Copy*>(data)->ready = true;
}

void OnFailed(void* data, zwlr_screencopy_frame_v1* /*frame*/) {
  static_cast<Copy*>(data)->Fail("the compositor refused to copy it");
}

void OnDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void OnBufferDone(void* data, zwlr_screencopy_frame_v1* /*frame*/) {
  static_cast<Copy*>(data)->Start();
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {.buffer = OnBuffer,
                                                          .flags = OnFlags,
                                                          .ready = OnReady,
                                                          .failed = OnFailed,
                                                          .damage = OnDamage,
                                                          .linux_dmabuf = OnDmabuf,
                                                          .buffer_done = OnBufferDone};

}  // namespace

bool CaptureOutputs(Connection& connection, const Outputs& outputs, const Layout& layout,
                    const PictureMaker& picture, std::vector<MissedOutput>* missed,
                    std::vector<KeptFrame>* kept, std::string* why) {
  zwlr_screencopy_manager_v1* manager = connection.globals().screencopy;
  if (manager == nullptr) {
    *why = "the compositor offers no screencopy";
    return false;
  }
  const uint32_t version = connection.globals().screencopyVersion;
  return CopyEachOutput<Copy>(
      connection, outputs, layout, picture, missed, kept, why,
      [manager, version](Copy& copy, const Output& output) {
        copy.version = version;
        copy.frame = zwlr_screencopy_manager_v1_capture_output(manager, 0, output.output);
        zwlr_screencopy_frame_v1_add_listener(copy.frame, &kFrameListener, &copy);
      });
}

}  // namespace platform::wayland
