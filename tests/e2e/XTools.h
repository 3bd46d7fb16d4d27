// The display as the end-to-end tests see and drive it, through the
// ordinary X tools (xdotool, xwininfo, import) and the probe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace e2e {

// A screenshot: top-down rows of red, green, blue bytes.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  bool operator==(const Screenshot&) const = default;
  // How many pixels differ from `other` (all of them when the sizes differ).
  long DifferingPixels(const Screenshot& other) const;
};

// The whole X screen (import -window root). Empty on failure.
Screenshot TakeScreenshot();
// Polls until the screen equals `expected`; false after `timeout`.
bool WaitForScreen(const Screenshot& expected, Milliseconds timeout);

void MovePointer(int x, int y);
void PressKey(const std::string& key);  // an xdotool key name: Escape, a, Return
void Click(int button);

// The id ("0x...") of a viewable window named exactly `name` (letter case
// counts), "" when none.
std::string FindViewableWindow(const std::string& name);
// Polls for such a window.
std::string WaitForViewableWindow(const std::string& name, Milliseconds timeout);

struct WindowInfo {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  bool overrideRedirect = false;
};
WindowInfo InspectWindow(const std::string& id);
// The root's children as xwininfo lists them, topmost first.
std::vector<std::string> TopLevelWindows();

// The probe (platform/x11/tools/X11Probe.cpp).
std::string ProbePath();
// "on", "off", "cycle" or "disabled".
std::string ScreenSaverState();
// "keyboard=held pointer=held" while another client holds both grabs.
std::string GrabState();

// A window of the probe's pattern, painted and kept painted while it lives.
class PictureWindow {
 public:
  PictureWindow(int x, int y, int width, int height, int seed = 0);
  const std::string& Id() const { return id_; }
  bool Ready() const { return !id_.empty(); }

 private:
  std::unique_ptr<Subprocess> process_;
  std::string id_;
};

}  // namespace e2e
