// A screenshot portal that answers as told, for the cases a real one gives
// only now and then: a refusal, a file that is not a local PNG, pictures
// of every PNG colour type and depth. It owns org.freedesktop.portal.Desktop
// on the session bus, answers Screenshot with the request's path (from the
// caller's handle_token), then sends that request's Response.
//
//   vitrascope-fake-portal CODE [URI]
//   vitrascope-fake-portal silent URI
//
// CODE is the Response's code (0 done, 1 refused, 2 failed); URI, when
// given, its "uri". "silent" answers nothing, as a portal whose dialog
// nobody answers, until the request's Close: it then prints "closed" and
// still sends a Response of 0 with URI, as an answer given just before the
// close. Prints "ready" once it owns the name; serves until killed.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Answer {
  uint32_t code = 0;
  const char* uri = nullptr;
  bool silent = false;
  std::string path;  // the silent request's
};

// The handle_token of the options (a{sv}), "" without one.
std::string HandleToken(sd_bus_message* message) {
  std::string token;
  if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return token;
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(message, "s", &key);
    const char* value = nullptr;
    if (key != nullptr && std::strcmp(key, "handle_token") == 0 &&
        sd_bus_message_read(message, "v", "s", &value) > 0) {
      token = value;
    } else {
      sd_bus_message_skip(message, "v");
    }
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
  return token;
}

int OnClose(sd_bus_message* message, void* data, sd_bus_error*) {
  const auto* answer = static_cast<const Answer*>(data);
  std::printf("closed\n");
  std::fflush(stdout);
  sd_bus* bus = sd_bus_message_get_bus(message);
  const int r = sd_bus_reply_method_return(message, "");
  if (r < 0) return r;
  return sd_bus_emit_signal(bus, answer->path.c_str(), "org.freedesktop.portal.Request", "Response",
                            "ua{sv}", 0u, 1, "uri", "s", answer->uri);
}

const sd_bus_vtable kRequest[] = {
    SD_BUS_VTABLE_START(0), SD_BUS_METHOD("Close", "", "", OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

int OnScreenshot(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(data);
  const char* parent = nullptr;
  int r = sd_bus_message_read(message, "s", &parent);
  if (r < 0) return r;
  std::string sender = sd_bus_message_get_sender(message) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  const std::string path =
      "/org/freedesktop/portal/desktop/request/" + sender + "/" + HandleToken(message);
  r = sd_bus_reply_method_return(message, "o", path.c_str());
  if (r < 0) return r;
  sd_bus* bus = sd_bus_message_get_bus(message);
  if (answer->silent) {
    answer->path = path;
    return sd_bus_add_object_vtable(bus, nullptr, path.c_str(), "org.freedesktop.portal.Request",
                                    kRequest, answer);
  }
  if (answer->uri != nullptr) {
    return sd_bus_emit_signal(bus, path.c_str(), "org.freedesktop.portal.Request", "Response",
                              "ua{sv}", answer->code, 1, "uri", "s", answer->uri);
  }
  return sd_bus_emit_signal(bus, path.c_str(), "org.freedesktop.portal.Request", "Response",
                            "ua{sv}", answer->code, 0);
}

const sd_bus_vtable kScreenshot[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "sa{sv}", "o", OnScreenshot, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vitrascope-fake-portal CODE [URI] | silent URI\n");
    return 2;
  }
  Answer answer;
  answer.silent = std::strcmp(argv[1], "silent") == 0;
  answer.code = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  answer.uri = argc == 3 ? argv[2] : nullptr;
  if (answer.silent && answer.uri == nullptr) {
    std::fprintf(stderr, "usage: vitrascope-fake-portal silent URI\n");
    return 2;
  }
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r >= 0) {
    r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.Screenshot", kScreenshot, &answer);
  }
  if (r >= 0) r = sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0);
  if (r < 0) {
    std::fprintf(stderr, "vitrascope-fake-portal: %s\n", std::strerror(-r));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while ((r = sd_bus_process(bus, nullptr)) >= 0) {
    if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) break;
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}
