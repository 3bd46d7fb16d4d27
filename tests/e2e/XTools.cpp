/*
 * Drives and reads the display by running a command-line tool for each request and picking the
 * answer out of its output. Every answer describes a moment already past, so tests that expect a
 * change poll with the Wait functions. A tool that runs but fails yields empty or zero values,
 * which the polling loops take as "not yet". PictureWindow alone keeps its process, because its
 * window must outlast the call.
 */
#include "XTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {
namespace {

// Callers compare the probe's answers with ==, so the newline at the end has to go.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Reads a binary PPM (P6, maximum 255) as import writes it.
Screenshot ParsePpm(const std::string& data) {
  Screenshot shot;
  std::istringstream in(data);
  std::string magic;
  int maximum = 0;
  in >> magic >> shot.width >> shot.height >> maximum;
  if (magic != "P6" || maximum != 255 || shot.width <= 0 || shot.height <= 0) return {};
  in.get();  // the single blank after the header
  // The cast comes first so that the whole product is computed as size_t: 640 by 480 gives 921600
  // bytes.
  const size_t size = static_cast<size_t>(shot.width) * shot.height * 3;
  shot.rgb.resize(size);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(size));
  // A cut-off image is rejected whole; its missing pixels would otherwise stay 0 and compare as
  // black.
  if (static_cast<size_t>(in.gcount()) != size) return {};
  return shot;
}

// The first match of the label counts. atoi skips the blanks after it and stops at the first
// non-digit, so "Width: 640" gives 640. A missing label gives 0, which callers cannot tell from a
// real 0.
int ValueAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

long Screenshot::DifferingPixels(const Screenshot& other) const {
  if (width != other.width || height != other.height || rgb.size() != other.rgb.size()) {
    return static_cast<long>(width) * height;
  }
  long differing = 0;
  // Steps by whole pixels, so one that differs in all three colours still counts once.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] != other.rgb[i] || rgb[i + 1] != other.rgb[i + 1] ||
        rgb[i + 2] != other.rgb[i + 2]) {
      ++differing;
    }
  }
  return differing;
}

Screenshot TakeScreenshot() {
  ToolResult result = RunTool({"import", "-window", "root", "-depth", "8", "ppm:-"});
  if (result.exitCode != 0) return {};
  return ParsePpm(result.out);
}

bool WaitForScreen(const Screenshot& expected, Milliseconds timeout) {
  // Each poll is a full run of import, so the last one can finish after `timeout`.
  return WaitUntil([&expected] { return TakeScreenshot() == expected; }, timeout, Milliseconds(50));
}

void MovePointer(int x, int y) {
  RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

void PressKey(const std::string& key) { RunTool({"xdotool", "key", key}); }

void Click(int button) { RunTool({"xdotool", "click", std::to_string(button)}); }

std::string FindViewableWindow(const std::string& name) {
  // xdotool matches names without regard to case: the exact name is checked after.
  ToolResult result = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"});
  if (result.exitCode != 0) return "";
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    char hex[32];
    // xdotool prints ids in decimal, xwininfo in hexadecimal: 6291461 becomes "0x600005", the form
    // in which TopLevelWindows gives them, so that the two can be compared.
    std::snprintf(hex, sizeof hex, "0x%lx", std::strtoul(line.c_str(), nullptr, 10));
    if (InspectWindow(hex).name == name) return hex;
  }
  return "";
}

std::string WaitForViewableWindow(const std::string& name, Milliseconds timeout) {
  std::string id;
  // Each try overwrites `id`, so after a timeout it holds the empty result of the last search.
  WaitUntil([&] { return !(id = FindViewableWindow(name)).empty(); }, timeout);
  return id;
}

WindowInfo InspectWindow(const std::string& id) {
  const std::string text = RunTool({"xwininfo", "-id", id}).out;
  WindowInfo info;
  // xwininfo: Window id: 0x600005 "Vitrascope"
  const size_t line = text.find("Window id:");
  const size_t end = text.find('\n', line);
  const size_t open = text.find('"', line);
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  // Both quotes must lie on the "Window id:" line. A window without a name has none there, and a
  // quote further down must not be taken for one.
  if (line != std::string::npos && close != std::string::npos && close < end) {
    info.name = text.substr(open + 1, close - open - 1);
  }
  // The full label is needed because xwininfo also prints "Relative upper-left X:".
  info.x = ValueAfter(text, "Absolute upper-left X:");
  info.y = ValueAfter(text, "Absolute upper-left Y:");
  info.width = ValueAfter(text, "Width:");
  info.height = ValueAfter(text, "Height:");
  info.viewable = text.find("Map State: IsViewable") != std::string::npos;
  info.overrideRedirect = text.find("Override Redirect State: yes") != std::string::npos;
  return info;
}

std::vector<std::string> TopLevelWindows() {
  std::istringstream lines(RunTool({"xwininfo", "-root", "-children"}).out);
  std::vector<std::string> ids;
  // Child lines are the only ones that begin, after the indent, with an id.
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, 2, "0x") != 0) continue;
    // Cuts from the id to the next blank, leaving out the name and geometry that follow.
    ids.push_back(line.substr(at, line.find(' ', at) - at));
  }
  return ids;
}

std::string ProbePath() { return VITRASCOPE_X11_PROBE; }

std::string ScreenSaverState() { return Trimmed(RunTool({ProbePath(), "screensaver"}).out); }

std::string GrabState() { return Trimmed(RunTool({ProbePath(), "grabs"}).out); }

PictureWindow::PictureWindow(int x, int y, int width, int height, int seed)
    : process_(std::make_unique<Subprocess>(std::vector<std::string>{
          ProbePath(), "picture", std::to_string(x), std::to_string(y), std::to_string(width),
          std::to_string(height), std::to_string(seed)})) {
  // Waits for a complete line, since half of one could give a cut-off id, and stops early if the
  // probe ends.
  WaitUntil(
      [this] { return process_->Stdout().find('\n') != std::string::npos || !process_->Running(); },
      Milliseconds(10000));
  const std::string line = FirstLine(process_->Stdout());
  // The id is what follows the six characters of "ready "; with any other line it stays empty and
  // Ready() is false.
  if (line.rfind("ready ", 0) == 0) id_ = line.substr(6);
}

}  // namespace e2e
