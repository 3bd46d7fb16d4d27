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
#include <memory>
#include <vector>

#include "platform/wayland/WaylandShmBuffers.h"

namespace platform::wayland {
namespace {

struct Copy {
  Connection* connection = nullptr;
  const Output* output = nullptr;
  ext_image_capture_source_v1* source = nullptr;
  ext_image_copy_capture_session_v1* session = nullptr;
  ext_image_copy_capture_frame_v1* frame = nullptr;
  Frame described;
  bool haveFormat = false;
  bool ready = false;
  bool failed = false;
  std::string why;
  std::unique_ptr<ShmMemory> memory;
  wl_buffer* buffer = nullptr;

  ~Copy() {
    if (frame != nullptr) ext_image_copy_capture_frame_v1_destroy(frame);
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (session != nullptr) ext_image_copy_capture_session_v1_destroy(session);
    if (source != nullptr) ext_image_capture_source_v1_destroy(source);
  }

  void Fail(std::string reason) {
    failed = true;
    why = std::move(reason);
  }

  void Start();
};

void OnFrameTransform(void* data, ext_image_copy_capture_frame_v1* /*frame*/, uint32_t transform) {
  static_cast<Copy*>(data)->described.transform = static_cast<int>(transform & 7);
}
void OnFrameDamage(void*, ext_image_copy_capture_frame_v1*, int32_t, int32_t, int32_t, int32_t) {}
void OnFrameTime(void*, ext_image_copy_capture_frame_v1*, uint32_t, uint32_t, uint32_t) {}
void OnFrameReady(void* data, ext_image_copy_capture_frame_v1* /*frame*/) {
  static_cast<Copy*>(data)->ready = true;
}
void OnFrameFailed(void* data, ext_image_copy_capture_frame_v1* /*frame*/, uint32_t reason) {
  char text[64];
  std::snprintf(text, sizeof text, "the compositor could not copy it (reason %u)", reason);
  static_cast<Copy*>(data)->Fail(text);
}
const ext_image_copy_capture_frame_v1_listener kFrameListener = {.transform = OnFrameTransform,
                                                                 .damage = OnFrameDamage,
                                                                 .presentation_time = OnFrameTime,
                                                                 .ready = OnFrameReady,
                                                                 .failed = OnFrameFailed};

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
  if (frame != nullptr || failed) return;
  if (!haveFormat) return Fail("it offers no shared-memory format we read");
  if (described.width <= 0 || described.height <= 0) return Fail("it has no size");
  described.stride = described.width * BytesPerPixel(described.format);
  const size_t size = static_cast<size_t>(described.stride) * described.height;
  memory = ShmMemory::Make(connection->globals().shm, size);
  if (!memory) return Fail("no shared memory for its frame");
  buffer = wl_shm_pool_create_buffer(memory->pool(), 0, described.width, described.height,
                                     described.stride, described.format);
  frame = ext_image_copy_capture_session_v1_create_frame(session);
  ext_image_copy_capture_frame_v1_add_listener(frame, &kFrameListener, this);
  ext_image_copy_capture_frame_v1_attach_buffer(frame, buffer);
  ext_image_copy_capture_frame_v1_damage_buffer(frame, 0, 0, described.width, described.height);
  ext_image_copy_capture_frame_v1_capture(frame);
}

std::string Named(const Output& output, const std::string& what) {
  return "output " + (output.label.empty() ? std::to_string(output.name) : output.label) + ": " +
         what;
}

}  // namespace

bool CaptureOutputsByImageCopy(Connection& connection, const Outputs& outputs, const Layout& layout,
                               const PictureView& picture, std::string* why) {
  const Globals& g = connection.globals();
  if (g.imageCopy == nullptr || g.outputSources == nullptr) {
    *why = "the compositor offers no ext-image-copy-capture";
    return false;
  }
  std::vector<std::unique_ptr<Copy>> copies;
  for (const auto& output : outputs.list()) {
    auto copy = std::make_unique<Copy>();
    copy->connection = &connection;
    copy->output = output.get();
    copy->described.transform = output->transform;
    copy->source =
        ext_output_image_capture_source_manager_v1_create_source(g.outputSources, output->output);
    copy->session = ext_image_copy_capture_manager_v1_create_session(g.imageCopy, copy->source, 0);
    ext_image_copy_capture_session_v1_add_listener(copy->session, &kSessionListener, copy.get());
    copies.push_back(std::move(copy));
  }
  auto pending = [&copies] {
    for (const auto& copy : copies) {
      if (!copy->ready && !copy->failed) return true;
    }
    return false;
  };
  while (pending()) {
    if (!connection.Dispatch(-1)) {
      *why = "the connection was lost";
      return false;
    }
  }
  for (const auto& each : copies) {
    Copy& copy = *each;
    if (copy.failed) {
      *why = Named(*copy.output, copy.why);
      return false;
    }
    copy.described.data = copy.memory->data();
    // Placed by the layout, whenever the output came.
    const PictureRect part = PlaceInLayout(layout, copy.output->Geometry());
    if (!PlaceFrame(copy.described, picture, part.x, part.y)) {
      *why = Named(*copy.output, "its frame cannot be read");
      return false;
    }
  }
  return true;
}

}  // namespace platform::wayland
