// BACKEND      wayland: the desktop from the screenshot portal.
// SUPPORTS     org.freedesktop.portal.Screenshot on the session bus,
//              non-interactive; the Request's Response from the portal
//              that took the call (on the path handle_token announces, and
//              on the one it returns, for older portals); a file:// URI
//              with %-escapes; any PNG, read by the picture library's
//              decoder as the render tool reads it (palette and grey
//              expanded, 16-bit samples by their high byte, alpha
//              dropped), up to 32768 pixels a side.
//              Unattended, a short bound, then Request.Close and a late
//              answer's file removed; on GNOME, not asked at all until
//              the user has allowed screenshots (the permission store,
//              read only). A backend or portal that ends while answering,
//              and KDE's refusal without a Pictures folder, each said as
//              such.
// LIMITATIONS  a URI that is not a local regular file is refused.
// DEPENDS      sd-bus (libsystemd), the picture library (libpng).
#include "platform/wayland/WaylandPortalScreenshot.h"

#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "picture/PngCodec.h"

namespace platform::wayland {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr uint64_t kUserPresentUs = 120'000'000;
// After Request.Close, how long an answer already on its way may take.
constexpr uint64_t kLateAnswerUs = 500'000;
constexpr const char* kBackendPrefix = "org.freedesktop.impl.portal.desktop.";

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotDeleter {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageDeleter {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;
using Slot = std::unique_ptr<sd_bus_slot, SlotDeleter>;
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

// What the Response signal said, once it came. Only the portal that
// answered the call (its unique name in `portal`) is listened to.
struct Response {
  std::string portal;
  bool arrived = false;
  uint32_t code = 2;
  std::string uri;
  std::string why;
  bool portalGone = false;
  std::string backendGone;  // the desktop backend that ended meanwhile
};

uint64_t NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

std::string Errno(int negative) { return std::strerror(-negative); }

// Reads the `uri` of the results (a{sv}); other entries are skipped.
int ReadUri(sd_bus_message* message, std::string* uri) {
  int r = sd_bus_message_enter_container(message, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(message, "s", &key)) < 0) return r;
    if (std::strcmp(key, "uri") == 0 && sd_bus_message_enter_container(message, 'v', "s") > 0) {
      const char* value = nullptr;
      if ((r = sd_bus_message_read(message, "s", &value)) < 0) return r;
      *uri = value;
      if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    } else if ((r = sd_bus_message_skip(message, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(message);
}

int OnResponse(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* response = static_cast<Response*>(data);
  const char* sender = sd_bus_message_get_sender(message);
  if (response->arrived || sender == nullptr || response->portal != sender) return 0;
  response->arrived = true;
  int r = sd_bus_message_read(message, "u", &response->code);
  if (r >= 0) r = ReadUri(message, &response->uri);
  if (r < 0) response->why = "the portal's answer could not be read: " + Errno(r);
  return 0;
}

// A portal or its desktop backend that leaves the bus while we wait has
// crashed or been stopped: said as such rather than as a silence.
int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* response = static_cast<Response*>(data);
  const char* name = nullptr;
  const char* before = nullptr;
  const char* after = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
  if (after == nullptr || *after != '\0') return 0;
  if (!response->portal.empty() && response->portal == name) response->portalGone = true;
  if (std::strncmp(name, kBackendPrefix, std::strlen(kBackendPrefix)) == 0) {
    response->backendGone = name;
  }
  return 0;
}

Slot WatchNames(sd_bus* bus, Response* response, std::string* why) {
  sd_bus_slot* slot = nullptr;
  const int r =
      sd_bus_match_signal(bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameOwnerChanged", OnNameOwnerChanged, response);
  if (r < 0) *why = "cannot watch the screenshot portal: " + Errno(r);
  return Slot(slot);
}

Slot WatchRequest(sd_bus* bus, const std::string& path, Response* response, std::string* why) {
  sd_bus_slot* slot = nullptr;
  const int r =
      sd_bus_match_signal(bus, &slot, nullptr, path.c_str(), "org.freedesktop.portal.Request",
                          "Response", OnResponse, response);
  if (r < 0) *why = "cannot watch the portal's request: " + Errno(r);
  return Slot(slot);
}

// The request object the portal will answer on: .../request/SENDER/TOKEN,
// SENDER being our unique name without ':' and with '.' as '_'.
std::string RequestPath(sd_bus* bus, const std::string& token) {
  const char* unique = nullptr;
  if (sd_bus_get_unique_name(bus, &unique) < 0 || unique == nullptr) return {};
  std::string sender(unique[0] == ':' ? unique + 1 : unique);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Until the answer comes, the portal leaves the bus, or `waitUs` passes
// (*timedOut then).
bool AwaitResponse(sd_bus* bus, const Response& response, uint64_t waitUs, bool* timedOut,
                   std::string* why) {
  const uint64_t deadline = NowUs() + waitUs;
  *timedOut = false;
  while (!response.arrived && !response.portalGone) {
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) {
      *why = "the session bus failed: " + Errno(r);
      return false;
    }
    if (r > 0) continue;
    const uint64_t now = NowUs();
    if (now >= deadline) {
      *timedOut = true;
      return false;
    }
    const int w = sd_bus_wait(bus, deadline - now);
    if (w < 0 && w != -EINTR) {
      *why = "the session bus failed: " + Errno(w);
      return false;
    }
  }
  if (response.arrived) return true;
  *why = "the screenshot portal left the bus before answering (did it crash?)";
  return false;
}

// The user's Pictures folder as xdg-user-dir finds it: XDG_PICTURES_DIR in
// user-dirs.dirs, else ~/Pictures. KDE's portal saves there, and refuses
// when it is missing.
std::string PicturesFolder() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home != nullptr ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs =
      (config != nullptr && *config != '\0' ? std::string(config) : homeDir + "/.config") +
      "/user-dirs.dirs";
  std::string folder = homeDir + "/Pictures";
  if (std::FILE* file = std::fopen(dirs.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      std::string text(line);
      const std::string key = "XDG_PICTURES_DIR=\"";
      if (text.rfind(key, 0) != 0) continue;
      const size_t end = text.find('"', key.size());
      if (end == std::string::npos) continue;
      std::string value = text.substr(key.size(), end - key.size());
      if (value.rfind("$HOME", 0) == 0) value = homeDir + value.substr(5);
      folder = value;
    }
    std::fclose(file);
  }
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "file:///a%20b.png" -> "/a b.png"; "" for anything else.
std::string LocalPath(const std::string& uri);

// Closes the request (a dialog the portal's backend opened for it goes
// with it) and waits a moment for an answer already on its way; a file
// such an answer names is removed.
void CloseRequest(sd_bus* bus, const std::string& handle, Response* response) {
  // Not waited on: a portal may answer Close only once its dialog is gone.
  sd_bus_call_method_async(bus, nullptr, response->portal.c_str(), handle.c_str(),
                           "org.freedesktop.portal.Request", "Close", nullptr, nullptr, "");
  sd_bus_flush(bus);
  bool timedOut = false;
  std::string ignored;
  if (!AwaitResponse(bus, *response, kLateAnswerUs, &timedOut, &ignored)) return;
  const std::string path = LocalPath(response->uri);
  struct stat status {};
  if (!path.empty() && lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    unlink(path.c_str());
  }
}

std::string RefusalWhy(const Response& response) {
  if (!response.backendGone.empty()) {
    return "the screenshot portal failed (response " + std::to_string(response.code) +
           "): its backend " + response.backendGone + " ended while answering (did it crash?)";
  }
  if (response.code == 1) {
    const std::string pictures = PicturesFolder();
    if (!IsFolder(pictures)) {
      return "the screenshot was refused: there is no Pictures folder (" + pictures +
             "), where the portal saves its picture";
    }
    return "the screenshot was refused";
  }
  return "the screenshot portal failed (response " + std::to_string(response.code) + ")";
}

bool DesktopIsGnome() {
  const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktops == nullptr) return false;
  const std::string list = std::string(":") + desktops + ":";
  return list.find(":GNOME:") != std::string::npos;
}

// Whether the user allowed screenshots through GNOME's dialog: the answer
// it keeps in the permission store (read only; the user's answer is what
// writes it).
bool GnomeAllowsScreenshots(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* rawReply = nullptr;
  const int r = sd_bus_call_method(bus, "org.freedesktop.impl.portal.PermissionStore",
                                   "/org/freedesktop/impl/portal/PermissionStore",
                                   "org.freedesktop.impl.portal.PermissionStore", "Lookup", &error,
                                   &rawReply, "ss", "screenshot", "screenshot");
  Message reply(rawReply);
  sd_bus_error_free(&error);
  if (r < 0) return false;
  bool allowed = false;
  if (sd_bus_message_enter_container(reply.get(), 'a', "{sas}") < 0) return false;
  while (sd_bus_message_enter_container(reply.get(), 'e', "sas") > 0) {
    const char* app = nullptr;
    char** answers = nullptr;
    if (sd_bus_message_read(reply.get(), "s", &app) < 0 ||
        sd_bus_message_read_strv(reply.get(), &answers) < 0) {
      return false;
    }
    for (char** answer = answers; answer != nullptr && *answer != nullptr; ++answer) {
      if (app != nullptr && *app == '\0' && std::strcmp(*answer, "yes") == 0) allowed = true;
      std::free(*answer);
    }
    std::free(answers);
    if (sd_bus_message_exit_container(reply.get()) < 0) return false;
  }
  return allowed;
}

// Asks for the screenshot and waits for its Response; the file's URI in *uri.
bool RequestScreenshot(sd_bus* bus, PortalWait wait, std::string* uri, std::string* why) {
  const std::string token = "vitrascope" + std::to_string(getpid());
  const std::string expected = RequestPath(bus, token);
  if (expected.empty()) {
    *why = "the session bus gave no unique name";
    return false;
  }
  // GNOME's portal asks for consent in a dialog that closing the request
  // leaves on the screen, over the saver: unattended, it is not asked
  // until the user has answered once.
  if (wait == PortalWait::kUnattended && DesktopIsGnome() && !GnomeAllowsScreenshots(bus)) {
    *why =
        "GNOME asks the user before a program reads the screen, and nobody is there to answer; "
        "run vitrascope-screen-consent once and answer \"Allow\"";
    return false;
  }
  Response response;
  Slot expectedSlot = WatchRequest(bus, expected, &response, why);
  if (!expectedSlot) return false;
  Slot namesSlot = WatchNames(bus, &response, why);
  if (!namesSlot) return false;

  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* rawReply = nullptr;
  const int r = sd_bus_call_method(bus, kPortal, kPortalPath, "org.freedesktop.portal.Screenshot",
                                   "Screenshot", &error, &rawReply, "sa{sv}", "", 2, "interactive",
                                   "b", 0, "handle_token", "s", token.c_str());
  Message reply(rawReply);
  if (r < 0) {
    *why = std::string("no screenshot portal: ") +
           (error.message != nullptr ? error.message : Errno(r).c_str());
    sd_bus_error_free(&error);
    return false;
  }
  const char* handle = nullptr;
  const char* portal = sd_bus_message_get_sender(reply.get());
  if (portal != nullptr) response.portal = portal;
  if (sd_bus_message_read(reply.get(), "o", &handle) < 0 || handle == nullptr) {
    *why = "the screenshot portal returned no request";
    return false;
  }
  Slot returnedSlot;
  if (expected != handle) {
    returnedSlot = WatchRequest(bus, handle, &response, why);
    if (!returnedSlot) return false;
  }
  const bool unattended = wait == PortalWait::kUnattended;
  bool timedOut = false;
  if (!AwaitResponse(bus, response,
                     unattended ? uint64_t{kUnattendedPortalSeconds} * 1'000'000 : kUserPresentUs,
                     &timedOut, why)) {
    if (!timedOut) return false;
    CloseRequest(bus, handle, &response);
    *why = "the screenshot portal did not answer within " +
           std::to_string(unattended ? kUnattendedPortalSeconds : kUserPresentUs / 1'000'000) +
           " s, so its request was closed" +
           (unattended ? "; if the desktop asks whether to allow screenshots, run "
                         "vitrascope-screen-consent once and answer it"
                       : "");
    return false;
  }
  if (!response.why.empty()) {
    *why = response.why;
    return false;
  }
  if (response.code != 0) {
    // A backend's end may be told just after the portal's answer.
    const uint64_t deadline = NowUs() + kLateAnswerUs;
    while (response.backendGone.empty() && NowUs() < deadline) {
      if (sd_bus_process(bus, nullptr) > 0) continue;
      if (sd_bus_wait(bus, deadline - std::min(deadline, NowUs())) < 0) break;
    }
    *why = RefusalWhy(response);
    return false;
  }
  if (response.uri.empty()) {
    *why = "the screenshot portal gave no file";
    return false;
  }
  *uri = response.uri;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Anything but a local file gives "" (another host, another scheme, a
// broken escape, a NUL).
std::string LocalPath(const std::string& uri) {
  std::string rest;
  if (uri.rfind("file:///", 0) == 0) {
    rest = uri.substr(7);
  } else if (uri.rfind("file://localhost/", 0) == 0) {
    rest = uri.substr(16);
  } else {
    return {};
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return {};
    const int high = HexDigit(rest[i + 1]);
    const int low = HexDigit(rest[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

// Wider than the melt's limits, as a desktop of several outputs side by
// side can be; a file beyond these is no screenshot.
constexpr render::PictureLimits kPortalLimits{32768, int64_t{32768} * 32768};

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *why = "cannot open the portal's screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    *why = "cannot read the portal's screenshot " + path + ": " + std::strerror(error);
    return false;
  }
  return true;
}

// The portal promises a PNG: any other file is corrupt data from it.
bool ReadPng(const std::string& path, PortalPicture* picture, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes, why)) return false;
  render::RgbPicture rgb;
  std::string reason;
  if (!render::DecodePngRgb(bytes.data(), bytes.size(), kPortalLimits, rgb, reason)) {
    if (!render::IsPng(bytes.data(), bytes.size())) reason = "corrupt PNG data (" + reason + ")";
    *picture = PortalPicture();
    *why = "cannot read the portal's screenshot " + path + ": " + reason;
    return false;
  }
  picture->width = rgb.width;
  picture->height = rgb.height;
  picture->rgb = std::move(rgb.rgb);
  return true;
}

}  // namespace

bool TakePortalScreenshot(PortalPicture* picture, std::string* why, PortalWait wait) {
  std::string ignored;
  if (why == nullptr) why = &ignored;
  sd_bus* rawBus = nullptr;
  const int r = sd_bus_open_user(&rawBus);
  Bus bus(rawBus);
  if (r < 0) {
    *why = "no session bus for the screenshot portal: " + Errno(r);
    return false;
  }
  std::string uri;
  if (!RequestScreenshot(bus.get(), wait, &uri, why)) return false;
  const std::string path = LocalPath(uri);
  if (path.empty()) {
    *why = "the portal's screenshot is not a local file: " + uri;
    return false;
  }
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    *why = "the portal's screenshot is not a regular file: " + path;
    return false;
  }
  const bool read = ReadPng(path, picture, why);
  unlink(path.c_str());
  return read;
}

}  // namespace platform::wayland
