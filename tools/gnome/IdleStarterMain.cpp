// Starts the saver on idle on GNOME, which gives its idle time to no
// Wayland idle daemon: `vitrascope /s` (the one beside this program) once
// the user has been idle for the time in ~/.config/vitrascope/idle (whole
// seconds), waited for until it ends; again after the next idle time that
// follows activity. Never a second saver while one it started runs. Off
// (it says so and ends) until that file exists. Started at login by its
// autostart entry.
//
//   vitrascope-idle
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/gnome/IdleMonitor.h"

namespace {

std::string SettingPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/vitrascope/idle";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/vitrascope/idle";
}

// The idle time in seconds: 0 when the file is missing (off), -1 when it
// holds no whole number of seconds from 1 to a day.
long ReadIdleSeconds(const std::string& path) {
  std::ifstream file(path);
  if (!file) return 0;
  std::string text;
  std::getline(file, text);
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(text.c_str(), &end, 10);
  while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
  if (errno != 0 || end == text.c_str() || *end != '\0' || seconds < 1 || seconds > 86400) {
    return -1;
  }
  return seconds;
}

// The saver beside this program.
std::string SaverPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vitrascope";
  self[n] = '\0';
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "vitrascope";
}

pid_t StartSaver(const std::string& saver) {
  const pid_t child = fork();
  if (child == 0) {
    execlp(saver.c_str(), saver.c_str(), "/s", static_cast<char*>(nullptr));
    std::fprintf(stderr, "vitrascope-idle: cannot run %s: %s\n", saver.c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  if (child < 0) {
    std::fprintf(stderr, "vitrascope-idle: cannot start the saver: %s\n", std::strerror(errno));
  }
  return child;
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: vitrascope-idle (the idle time is read from %s)\n",
                 SettingPath().c_str());
    return 2;
  }
  const std::string setting = SettingPath();
  const long seconds = ReadIdleSeconds(setting);
  if (seconds == 0) {
    std::printf(
        "vitrascope-idle: off; to start the saver on idle, write the idle time in "
        "seconds to %s\n",
        setting.c_str());
    return 0;
  }
  if (seconds < 0) {
    std::fprintf(stderr, "vitrascope-idle: %s holds no idle time (whole seconds, 1 to 86400)\n",
                 setting.c_str());
    return 1;
  }
  gnome::IdleMonitor monitor;
  std::string why;
  if (!monitor.Watch(static_cast<uint64_t>(seconds) * 1000, &why)) {
    std::fprintf(stderr, "vitrascope-idle: %s\n", why.c_str());
    return 1;
  }
  const std::string saver = SaverPath();
  std::printf("vitrascope-idle: starting %s /s after %ld s idle\n", saver.c_str(), seconds);
  std::fflush(stdout);
  pid_t running = 0;
  while (true) {
    bool fired = false;
    // While a saver runs, its end is looked for a few times a second.
    if (!monitor.Wait(running > 0 ? 200 : 60'000, &fired, &why)) {
      std::fprintf(stderr, "vitrascope-idle: %s; ending\n", why.c_str());
      // The saver ends with the session too; it is not left unwaited.
      if (running > 0) waitpid(running, nullptr, 0);
      return 0;
    }
    if (running > 0 && waitpid(running, nullptr, WNOHANG) == running) running = 0;
    if (fired && running == 0) running = StartSaver(saver);
  }
}
