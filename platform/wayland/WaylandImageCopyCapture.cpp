// BACKEND      wayland: capture through ext-image-copy-capture.
// SUPPORTS     ext_image_copy_capture_manager_v1 with
//              ext_output_image_capture_source_manager_v1 (version 1),
//              without cursors; every output at once; the shm formats of
//              WaylandPixels.cpp (the first one offered that it reads), the
//              transform each frame reports.
// LIMITATIONS  dmabuf-only sessions are refused; built only when the XML of
//              both protocols is there (not on Debian 12).
// DEPENDS      libwayland-client, ext-image-copy-capture, ext-image-capture-source.
#include "platform/wayland/WaylandImageCopyCapture.h"

#include <cstdio>

#include "platform/wayland/WaylandCaptureCopies.h"

namespace platform::wayland {
namespace {

// One output's capture, driven by events. The session reports size and formats, its done event
// runs Start, and the frame's events then end in `ready` or Fail. The listeners hold a pointer to
// this object, so it must not move while the session or frame lives.
struct Copy : OutputCopy {
  ext_image_capture_source_v1* source = nullptr;
  ext_image_copy_capture_session_v1* session = nullptr;
  ext_image_copy_capture_frame_v1* frame = nullptr;
  bool haveFormat = false;

  // A capture can end at any stage, so each object is tested. The frame goes before the buffer
  // attached to it, and the source it all came from goes last.
  ~Copy() {
    if (frame != nullptr) ext_image_copy_capture_frame_v1_destroy(frame);
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (session != nullptr) ext_image_copy_capture_session_v1_destroy(session);
    if (source != nullptr) ext_image_capture_source_v1_destroy(source);
  }

  void Start();
};

void OnFrameTransform(void* data, ext_image_copy_capture_frame_v1* /*frame*/, uint32_t transform) {
  // The mask keeps the value within the eight wl_output transforms, 0 to 7.
  static_cast<Copy*>(data)->described.transform = static_cast<int>(transform & 7);
}
// Empty, but needed: libwayland aborts when an event arrives whose listener entry is null.
void OnFrameDamage(void*, ext_image_copy_capture_frame_v1*, int32_t, int32_t, int32_t, int32_t) {}
void OnFrameTime(void*, ext_image_copy_capture_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void OnFrameReady(void* data, ext_image_copy_capture_frame_v1* /*frame*/) {
  static_cast<Copy*>(data)->ready = true;
}
void OnFrameFailed(void* data, ext_image_copy_capture_frame_v1* /*frame*/, uint32_t reason) {
  char text[64];
  // Even a ten-digit reason makes 52 characters, so the text fits.
  std::snprintf(text, sizeof text, "the compositor could not copy it (reason %u)", reason);
  static_cast<Copy*>(data)->Fail(text);
}
const ext_image_copy_capture_frame_v1_listener kFrameListener = {.transform = OnFrameTransform,
                                                                 .damage = OnFrameDamage,
                                                                 .presentation_time = OnFrameTime,
                                                                 .ready = OnFrameReady,
                                                                 .failed = OnFrameFailed};

// Only noted here: the constraints come as separate events and count once done arrives.
void OnBufferSize(void* data, ext_image_copy_capture_session_v1* /*session*/, uint32_t width,
                  uint32_t height) {
  auto* copy = static_cast<Copy*>(data);
  copy->described.width = static_cast<int>(width);
  copy->described.height = static_cast<int>(height);
}
void OnShmFormat(void* data, ext_image_copy_capture_session_v1* /*session*/, uint32_t format) {
  auto* copy = static_cast<Copy*>(data);
  // The first one we read, XRGB8888 over any other.
  if (BytesPerPixel(format) == 0) return;
  // With two readable formats offered and then XRGB8888, the first is taken, the second skipped,
  // and XRGB8888 replaces the first.
  if (copy->haveFormat && format != kShmXrgb8888) return;
  copy->described.format = format;
  copy->haveFormat = true;
}
void OnDmabufDevice(void*, ext_image_copy_capture_session_v1*, wl_array*) {}
void OnDmabufFormat(void*, ext_image_copy_capture_session_v1*, uint32_t, wl_array*) {}
void OnDone(void* data, ext_image_copy_capture_session_v1* /*session*/) {
  static_cast<Copy*>(data)->Start();
}
void OnStopped(void* data, ext_image_copy_capture_session_v1* /*session*/) {
  auto* copy = static_cast<Copy*>(data);
  // A stop after the frame is ready loses nothing, as the pixels are already in the buffer.
  if (!copy->ready) copy->Fail("its capture session stopped");
}
const ext_image_copy_capture_session_v1_listener kSessionListener = {
    .buffer_size = OnBufferSize,
    .shm_format = OnShmFormat,
    .dmabuf_device = OnDmabufDevice,
    .dmabuf_format = OnDmabufFormat,
    .done = OnDone,
    .stopped = OnStopped};

// Once the session has told its constraints; they may come again later,
// and are then of no more use to a single frame.
void Copy::Start() {
  // A repeated done must not ask for a second frame, since a session allows one at a time, nor
  // revive a capture that has failed.
  if (frame != nullptr || failed) return;
  if (!haveFormat) return Fail("it offers no shared-memory format we read");
  // Also catches a size beyond int, which turned negative in OnBufferSize.
  if (described.width <= 0 || described.height <= 0) return Fail("it has no size");
  // Rows are packed without padding: 1920 pixels of 4 bytes give a stride of 7680.
  described.stride = described.width * BytesPerPixel(described.format);
  if (!MakeBuffer()) return;
  frame = ext_image_copy_capture_session_v1_create_frame(session);
  ext_image_copy_capture_frame_v1_add_listener(frame, &kFrameListener, this);
  ext_image_copy_capture_frame_v1_attach_buffer(frame, buffer);
  // The whole buffer is marked because it is new and holds nothing of an earlier frame; the
  // compositor need only fill the damaged parts. Attach and damage have to come before capture,
  // after which the protocol refuses them.
  ext_image_copy_capture_frame_v1_damage_buffer(frame, 0, 0, described.width, described.height);
  ext_image_copy_capture_frame_v1_capture(frame);
}

}  // namespace

bool CaptureOutputsByImageCopy(Connection& connection, const Outputs& outputs, const Layout& layout,
                               const PictureMaker& picture, std::vector<MissedOutput>* missed,
                               std::vector<KeptFrame>* kept, std::string* why) {
  const Globals& g = connection.globals();
  // Both are needed: one turns an output into a source, the other opens a session on that source.
  if (g.imageCopy == nullptr || g.outputSources == nullptr) {
    *why = "the compositor offers no ext-image-copy-capture";
    return false;
  }
  return CopyEachOutput<Copy>(
      connection, outputs, layout, picture, missed, kept, why,
      [&g](Copy& copy, const Output& output) {
        copy.source = ext_output_image_capture_source_manager_v1_create_source(g.outputSources,
                                                                               output.output);
        copy.session =
            ext_image_copy_capture_manager_v1_create_session(g.imageCopy, copy.source, 0);
        // Nothing is captured yet; the session's first done event, handled in a later dispatch,
        // starts that.
        ext_image_copy_capture_session_v1_add_listener(copy.session, &kSessionListener, &copy);
      });
}

}  // namespace platform::wayland
