// vitrascope-hack: the melt as an XScreenSaver hack, the program vitramelt
// in the daemon's hack folder. The saver's own entry (vitrascope /s, /c,
// /p) stays apart; this one shares its libraries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "hack/DesktopPlan.h"
#include "hack/HackDesktop.h"
#include "hack/HackLoop.h"
#include "hack/HackOptions.h"
#include "hack/StopSignals.h"
#include "hack/UserPreferences.h"
#include "hack/WindowScreen.h"
#include "platform/backend/Backend.h"
#include "platform/linux/ProgramName.h"
#include "platform/linux/ScreenSource.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kRunError = 1;

const char* g_program = "vitramelt";

int Fail(int code, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", g_program, text.c_str());
  return code;
}

std::string Hex(uintptr_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(id));
  return text;
}

bool EnvironmentSays(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

Settings SettingsFor(const HackOptions& options) {
  LoadSettings();
  if (options.effect) g_settings.numEffect = *options.effect;
  if (options.cycles) g_settings.nbCycles = *options.cycles;
  if (options.full) g_settings.isFull = *options.full ? 1 : 0;
  return g_settings;
}

// The window to draw in, described; its own window is made here, after the
// screen it will cover has been read into `desktop`.
bool OpenWindow(platform::Backend& backend, const HackOptions& options, bool allowDesktop,
                uintptr_t* id, platform::ForeignWindow* window, platform::ScreenPicture* desktop) {
  switch (options.window) {
    case HackOptions::Window::kId:
      *id = options.windowId;
      break;
    case HackOptions::Window::kRoot:
      *id = backend.VirtualRootWindow();
      break;
    case HackOptions::Window::kOwn:
      *desktop = DesktopBeforeOwnWindow(backend, allowDesktop);
      *id = backend.CreatePlainWindow(desktop->width, desktop->height, "Vitrascope");
      break;
  }
  return *id != 0 && backend.DescribeForeignWindow(*id, window);
}

bool SameSize(const platform::ForeignWindow& a, const platform::ForeignWindow& b) {
  return a.rect.right - a.rect.left == b.rect.right - b.rect.left &&
         a.rect.bottom - a.rect.top == b.rect.bottom - b.rect.top;
}

// Melts in the window until the run ends, planning the picture again
// whenever the window changes size: the screenshot or the made-up desktop
// for its new size, or, for our own window, the screen read before it
// showed. False when the window has gone before the first frame.
bool MeltInWindow(platform::Backend& backend, HackRun& run, const HackOptions& options,
                  bool allowDesktop, uintptr_t id, platform::ForeignWindow window,
                  const platform::ScreenPicture& ownDesktop) {
  for (bool first = true;; first = false) {
    platform::ScreenPicture desktop = options.window == HackOptions::Window::kOwn
                                          ? ownDesktop
                                          : DesktopForWindow(backend, id, window, allowDesktop);
    if (!UseWindowWithPicture(backend, id, window, std::move(desktop), &run.region)) return !first;
    // Gone meanwhile: the run ends as on its destruction.
    platform::ForeignWindow now;
    if (!backend.DescribeForeignWindow(id, &now)) return true;
    // A size change before the backend watched for them is seen here, the
    // later ones by the loop.
    if (SameSize(now, window)) {
      run.refreshHz = backend.TargetRefreshRate();
      if (RunHackLoop(backend, run) != HackLoopEnd::kResized) return true;
      if (!backend.DescribeForeignWindow(id, &now)) return true;
    }
    window = now;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) {
    const char* slash = std::strrchr(argv[0], '/');
    g_program = slash != nullptr ? slash + 1 : argv[0];
  }
  platform::SetProgramName(g_program);
  HackOptions options;
  std::string error;
  if (!ParseHackOptions(argc - 1, argv + 1, std::getenv("XSCREENSAVER_WINDOW"), &options, &error)) {
    return Fail(kUsageError, error + " (see --help)");
  }
  if (options.help) {
    std::fputs(HackUsage(g_program).c_str(), stdout);
    return 0;
  }
  InstallStopSignals();
  HackRun run;
  run.settings = SettingsFor(options);
  run.delayMicroseconds = options.delayMicroseconds;
  run.showFrameRate = options.showFrameRate;
  run.presentEveryFrame = EnvironmentSays("VITRASCOPE_HACK_PACE", "off");
  run.reportRates = EnvironmentSays("VITRASCOPE_HACK_STATS", "1");

  // The hack draws into XScreenSaver's X windows, on a Wayland session too.
  setenv("VITRASCOPE_BACKEND", "x11", 0);
  platform::Backend& backend = platform::RequireBackend();
  const bool allowDesktop = UserAllowsDesktopImages();
  uintptr_t id = 0;
  platform::ForeignWindow window;
  platform::ScreenPicture desktop;
  if (!OpenWindow(backend, options, allowDesktop, &id, &window, &desktop)) {
    if (options.window == HackOptions::Window::kOwn) return Fail(kRunError, "cannot open a window");
    return Fail(kRunError, "no window " + Hex(id) + " to draw in on this display");
  }
  if (!MeltInWindow(backend, run, options, allowDesktop, id, window, desktop)) {
    return Fail(kRunError, "the window " + Hex(id) + " went away");
  }
  // Everything given back (the surfaces went with the loop; the font, the
  // GC and our window go with the connection) before a stop signal, if one
  // came, ends the process as it would have without us.
  platform::ClearScreenSource();
  platform::ResetBackend();
  EndByStopSignal();
  return 0;
}
