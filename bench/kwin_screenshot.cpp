// KWin's screenshot on its own, the capture the saver waits for at its
// start on KDE Plasma (bench/desktop_figures.sh): the session bus opened,
// org.kde.KWin.ScreenShot2 asked for the active screen without the cursor
// at its native size, and every byte read from the pipe, as the saver
// does for each output. Nothing is decoded or kept.
//
//   vitrascope-kwin-screenshot
//
// Prints "kwin-screenshot: capture_ms=X width=W height=H", capture_ms from
// before the bus is opened to the picture's last byte. KWin grants the
// interface only to a binary an installed .desktop file names.
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int Fail(const char* what, int r) {
  std::fprintf(stderr, "kwin-screenshot: %s: %s\n", what, std::strerror(r < 0 ? -r : r));
  return 1;
}

// The picture's size from the call's results (a{sv}).
int ReadSize(sd_bus_message* reply, uint32_t* width, uint32_t* height, uint32_t* stride) {
  int r = sd_bus_message_enter_container(reply, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(reply, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(reply, "s", &key)) < 0) return r;
    uint32_t* number = std::strcmp(key, "width") == 0    ? width
                       : std::strcmp(key, "height") == 0 ? height
                       : std::strcmp(key, "stride") == 0 ? stride
                                                         : nullptr;
    if (number != nullptr && sd_bus_message_enter_container(reply, 'v', "u") > 0) {
      if ((r = sd_bus_message_read(reply, "u", number)) < 0) return r;
      if ((r = sd_bus_message_exit_container(reply)) < 0) return r;
    } else if ((r = sd_bus_message_skip(reply, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(reply)) < 0) return r;
  }
  return r < 0 ? r : sd_bus_message_exit_container(reply);
}

}  // namespace

int main() {
  const double start = NowMs();
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) return Fail("no session bus", r);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Fail("no pipe", errno);
  sd_bus_message* call = nullptr;
  r = sd_bus_message_new_method_call(bus, &call, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                     "org.kde.KWin.ScreenShot2", "CaptureActiveScreen");
  if (r >= 0) {
    r = sd_bus_message_append(call, "a{sv}h", 2, "include-cursor", "b", 0, "native-resolution", "b",
                              1, ends[1]);
  }
  if (r < 0) return Fail("cannot make the call", r);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call(bus, call, 10'000'000, &error, &reply);
  close(ends[1]);
  if (r < 0) {
    std::fprintf(stderr, "kwin-screenshot: CaptureActiveScreen failed: %s\n",
                 error.message != nullptr ? error.message : std::strerror(-r));
    return 1;
  }
  uint32_t width = 0, height = 0, stride = 0;
  if ((r = ReadSize(reply, &width, &height, &stride)) < 0) return Fail("odd answer", r);
  std::vector<unsigned char> bytes(static_cast<size_t>(stride) * height);
  size_t filled = 0;
  while (filled < bytes.size()) {
    pollfd waiting{.fd = ends[0], .events = POLLIN, .revents = 0};
    if (poll(&waiting, 1, 10'000) <= 0) return Fail("the picture did not come", errno);
    const ssize_t n = read(ends[0], bytes.data() + filled, bytes.size() - filled);
    if (n <= 0) return Fail("the picture ended early", n < 0 ? errno : EPIPE);
    filled += static_cast<size_t>(n);
  }
  std::printf("kwin-screenshot: capture_ms=%.1f width=%u height=%u\n", NowMs() - start, width,
              height);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  close(ends[0]);
  return 0;
}
