// vitrascope-hack: the melt as an XScreenSaver hack, the program vitramelt
// in the daemon's hack folder. The saver's own entry (vitrascope /s, /c,
// /p) stays apart; this one shares its libraries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "hack/DesktopPlan.h"
#include "hack/HackDesktop.h"
#include "hack/HackLoop.h"
#include "hack/HackOptions.h"
#include "hack/StopSignals.h"
#include "hack/UserPreferences.h"
#include "hack/WindowScreen.h"
#include "platform/linux/ProgramName.h"
#include "platform/x11/ForeignDisplay.h"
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
bool OpenWindow(platform::x11::ForeignDisplay& display, const HackOptions& options,
                bool allowDesktop, uintptr_t* id, platform::ForeignWindow* window,
                platform::ScreenPicture* desktop) {
  switch (options.window) {
    case HackOptions::Window::kId:
      *id = options.windowId;
      break;
    case HackOptions::Window::kRoot:
      *id = display.VirtualRootWindow();
      break;
    case HackOptions::Window::kOwn:
      *desktop = DesktopBeforeOwnWindow(display, allowDesktop);
      *id = display.CreatePlainWindow(desktop->width, desktop->height, "Vitrascope");
      break;
  }
  return *id != 0 && display.DescribeWindow(*id, window);
}

bool SameSize(const platform::ForeignWindow& a, const platform::ForeignWindow& b) {
  return a.rect.right - a.rect.left == b.rect.right - b.rect.left &&
         a.rect.bottom - a.rect.top == b.rect.bottom - b.rect.top;
}

// Melts in the window until the run ends, planning the picture again
// whenever the window changes size: the screenshot or the made-up desktop
// for its new size, or, for our own window, the screen read before it
// showed, which the melt starts from again. False when the window has gone
// before the first frame.
bool MeltInWindow(platform::x11::ForeignDisplay& display, HackRun& run, const HackOptions& options,
                  bool allowDesktop, uintptr_t id, platform::ForeignWindow window,
                  const platform::ScreenPicture& ownDesktop) {
  const bool own = options.window == HackOptions::Window::kOwn;
  for (bool first = true;; first = false) {
    platform::ScreenPicture planned;
    if (!own) planned = DesktopForWindow(display, id, window, allowDesktop);
    const platform::ScreenPicture& desktop = own ? ownDesktop : planned;
    std::unique_ptr<platform::x11::ForeignTarget> target =
        UseWindowWithPicture(display, id, window, desktop, &run.region);
    if (!target) return !first;
    // Gone meanwhile: the run ends as on its destruction.
    platform::ForeignWindow now;
    if (!display.DescribeWindow(id, &now)) return true;
    // A size change before the target watched for them is seen here, the
    // later ones by the loop.
    if (SameSize(now, window)) {
      run.refreshHz = target->RefreshRate();
      if (RunHackLoop(*target, run) != HackLoopEnd::kResized) return true;
      if (!display.DescribeWindow(id, &now)) return true;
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
  std::unique_ptr<platform::x11::ForeignDisplay> display = platform::x11::ForeignDisplay::Open();
  if (!display) {
    return Fail(kRunError, "no display to run on (is DISPLAY set and its server reachable?)");
  }
  const bool allowDesktop = UserAllowsDesktopImages();
  uintptr_t id = 0;
  platform::ForeignWindow window;
  platform::ScreenPicture desktop;
  if (!OpenWindow(*display, options, allowDesktop, &id, &window, &desktop)) {
    if (options.window == HackOptions::Window::kOwn) return Fail(kRunError, "cannot open a window");
    return Fail(kRunError, "no window " + Hex(id) + " to draw in on this display");
  }
  if (!MeltInWindow(*display, run, options, allowDesktop, id, window, desktop)) {
    return Fail(kRunError, "the window " + Hex(id) + " went away");
  }
  // Everything given back (the surfaces and the font went with the loop;
  // our window goes with the connection) before a stop signal, if one
  // came, ends the process as it would have without us.
  display.reset();
  EndByStopSignal();
  return 0;
}
