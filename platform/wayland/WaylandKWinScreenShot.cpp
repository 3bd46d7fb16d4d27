// BACKEND      wayland: capture through org.kde.KWin.ScreenShot2.
// SUPPORTS     CaptureScreen for each output by its xdg_output name, with
//              include-cursor off and native-resolution on; the raw
//              picture it writes down a pipe in QImage's 32-bit formats
//              (RGB32, ARGB32 and their premultiplied and RGBA byte-order
//              kinds).
// LIMITATIONS  outputs without a name cannot be asked for; KWin grants
//              the interface only to a binary whose installed .desktop
//              file lists it (packaging/vitrascope.desktop); 5 s at most
//              for each picture.
// DEPENDS      sd-bus (libsystemd).
#include "platform/wayland/WaylandKWinScreenShot.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::wayland {
namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kScreenShotPath = "/org/kde/KWin/ScreenShot2";
constexpr const char* kScreenShot = "org.kde.KWin.ScreenShot2";
constexpr int kPipeTimeoutMs = 5000;
// The call itself waits for KWin's next frame; a busy compositor may take long.
constexpr uint64_t kCallTimeoutUs = 5'000'000;

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string Errno(int negative) { return std::strerror(-negative); }

// What KWin says of the picture it writes.
struct RawPicture {
  std::string type;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  uint32_t format = 0;
};

int ReadResults(sd_bus_message* message, RawPicture* raw) {
  int r = sd_bus_message_enter_container(message, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(message, "s", &key)) < 0) return r;
    uint32_t* number = std::strcmp(key, "width") == 0    ? &raw->width
                       : std::strcmp(key, "height") == 0 ? &raw->height
                       : std::strcmp(key, "stride") == 0 ? &raw->stride
                       : std::strcmp(key, "format") == 0 ? &raw->format
                                                         : nullptr;
    if (number != nullptr && sd_bus_message_enter_container(message, 'v', "u") > 0) {
      if ((r = sd_bus_message_read(message, "u", number)) < 0) return r;
      if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    } else if (std::strcmp(key, "type") == 0 &&
               sd_bus_message_enter_container(message, 'v', "s") > 0) {
      const char* type = nullptr;
      if ((r = sd_bus_message_read(message, "s", &type)) < 0) return r;
      raw->type = type;
      if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    } else if ((r = sd_bus_message_skip(message, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(message);
}

// QImage's format numbers, as the bytes lie in memory on a little-endian
// machine, in wl_shm's terms; 0 for one we do not read.
uint32_t ShmFormatOf(uint32_t qimageFormat, bool* known) {
  *known = true;
  switch (qimageFormat) {
    case 4:  // RGB32
      return kShmXrgb8888;
    case 5:  // ARGB32
    case 6:  // ARGB32_Premultiplied (a desktop is opaque)
      return kShmArgb8888;
    case 16:  // RGBX8888
      return kShmXbgr8888;
    case 17:  // RGBA8888
    case 18:  // RGBA8888_Premultiplied
      return kShmAbgr8888;
    default:
      *known = false;
      return 0;
  }
}

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
}

// Everything the pipe carries until KWin closes it.
bool ReadAll(int fd, size_t expected, std::vector<unsigned char>* bytes, std::string* why) {
  bytes->resize(expected);
  size_t filled = 0;
  const uint64_t deadline = NowMs() + kPipeTimeoutMs;
  while (filled < expected) {
    const uint64_t now = NowMs();
    if (now >= deadline) {
      *why = "KWin's picture did not come within 5 s";
      return false;
    }
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    const int p = poll(&waiting, 1, static_cast<int>(deadline - now));
    if (p < 0 && errno == EINTR) continue;
    if (p < 0) {
      *why = std::string("cannot wait for KWin's picture: ") + std::strerror(errno);
      return false;
    }
    if (p == 0) continue;
    const ssize_t n = read(fd, bytes->data() + filled, expected - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::string("cannot read KWin's picture: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) {
      *why = "KWin's picture ended after " + std::to_string(filled) + " of " +
             std::to_string(expected) + " bytes";
      return false;
    }
    filled += static_cast<size_t>(n);
  }
  return true;
}

bool KWinAbsent(const sd_bus_error& error) {
  return sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.ServiceUnknown") ||
         sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.NameHasNoOwner") ||
         sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.UnknownObject") ||
         sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.UnknownInterface") ||
         sd_bus_error_has_name(&error, "org.freedesktop.DBus.Error.UnknownMethod");
}

std::string CallError(const sd_bus_error& error, int r) {
  if (KWinAbsent(error)) return "KWin offers no org.kde.KWin.ScreenShot2";
  if (sd_bus_error_has_name(&error, "org.kde.KWin.ScreenShot2.Error.NoAuthorized")) {
    return "KWin does not grant org.kde.KWin.ScreenShot2 to this program (its installed "
           "vitrascope-saver.desktop names another)";
  }
  return std::string("org.kde.KWin.ScreenShot2 failed: ") +
         (error.message != nullptr ? error.message : Errno(r).c_str());
}

// One output's picture, placed at `x`,`y` of the picture; `absent` when
// KWin or its interface is not there at all.
bool CaptureOne(sd_bus* bus, const Output& output, const PictureView& picture, int x, int y,
                bool* absent, std::string* why) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *why = std::string("no pipe for KWin's picture: ") + std::strerror(errno);
    return false;
  }
  Fd readEnd(ends[0]);
  Fd writeEnd(ends[1]);

  sd_bus_message* rawCall = nullptr;
  int r = sd_bus_message_new_method_call(bus, &rawCall, kKWin, kScreenShotPath, kScreenShot,
                                         "CaptureScreen");
  Message call(rawCall);
  if (r >= 0) {
    r = sd_bus_message_append(call.get(), "sa{sv}h", output.label.c_str(), 2, "include-cursor", "b",
                              0, "native-resolution", "b", 1, writeEnd.get());
  }
  if (r < 0) {
    *why = "cannot ask KWin for a picture: " + Errno(r);
    return false;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* rawReply = nullptr;
  r = sd_bus_call(bus, call.get(), kCallTimeoutUs, &error, &rawReply);
  Message reply(rawReply);
  // The message holds its own copy; ours would keep the pipe from ending.
  writeEnd.Close();
  if (r < 0) {
    *absent = KWinAbsent(error);
    *why = CallError(error, r);
    sd_bus_error_free(&error);
    return false;
  }
  RawPicture raw;
  if ((r = ReadResults(reply.get(), &raw)) < 0) {
    *why = "KWin's answer could not be read: " + Errno(r);
    return false;
  }
  bool known = false;
  const uint32_t format = ShmFormatOf(raw.format, &known);
  if (raw.type != "raw" || !known || raw.width == 0 || raw.height == 0 || raw.width > 32768 ||
      raw.height > 32768 || raw.stride < raw.width * 4) {
    *why = "KWin's picture is of a kind not read (" + raw.type + ", format " +
           std::to_string(raw.format) + ", " + std::to_string(raw.width) + "x" +
           std::to_string(raw.height) + ")";
    return false;
  }
  std::vector<unsigned char> bytes;
  if (!ReadAll(readEnd.get(), static_cast<size_t>(raw.stride) * raw.height, &bytes, why)) {
    return false;
  }
  Frame frame;
  frame.data = bytes.data();
  frame.width = static_cast<int>(raw.width);
  frame.height = static_cast<int>(raw.height);
  frame.stride = static_cast<int>(raw.stride);
  frame.format = format;
  // KWin hands the output as shown: its transform is already applied.
  if (!PlaceFrame(frame, picture, x, y)) {
    *why = "KWin's picture cannot be placed";
    return false;
  }
  return true;
}

}  // namespace

KWinCapture CaptureOutputsByKWin(const Outputs& outputs, const Layout& layout,
                                 const PictureView& picture, std::string* why) {
  sd_bus* rawBus = nullptr;
  const int r = sd_bus_open_user(&rawBus);
  Bus bus(rawBus);
  if (r < 0) {
    *why = "no session bus for KWin's screenshots: " + Errno(r);
    return KWinCapture::kAbsent;
  }
  for (const auto& output : outputs.list()) {
    if (output->label.empty()) {
      *why = "an output without a name cannot be asked of KWin";
      return KWinCapture::kFailed;
    }
    const PictureRect part = PlaceInLayout(layout, output->Geometry());
    std::string outputWhy;
    bool absent = false;
    if (!CaptureOne(bus.get(), *output, picture, part.x, part.y, &absent, &outputWhy)) {
      *why = outputs.list().size() > 1 ? "output " + output->label + ": " + outputWhy : outputWhy;
      return absent ? KWinCapture::kAbsent : KWinCapture::kFailed;
    }
  }
  return KWinCapture::kTaken;
}

}  // namespace platform::wayland
