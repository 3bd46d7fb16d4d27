#include "XTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {
namespace {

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
  const size_t size = static_cast<size_t>(shot.width) * shot.height * 3;
  shot.rgb.resize(size);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(in.gcount()) != size) return {};
  return shot;
}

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
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] != other.rgb[i] || rgb[i + 1] != other.rgb[i + 1] || rgb[i + 2] != other.rgb[i + 2]) {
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
  return WaitUntil([&expected] { return TakeScreenshot() == expected; }, timeout,
                   Milliseconds(50));
}

void MovePointer(int x, int y) {
  RunTool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

void PressKey(const std::string& key) { RunTool({"xdotool", "key", key}); }

void Click(int button) { RunTool({"xdotool", "click", std::to_string(button)}); }

std::string FindViewableWindow(const std::string& pattern) {
  ToolResult result = RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern});
  if (result.exitCode != 0) return "";
  const std::string line = Trimmed(FirstLine(result.out));
  if (line.empty()) return "";
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::strtoul(line.c_str(), nullptr, 10));
  return hex;
}

std::string WaitForViewableWindow(const std::string& pattern, Milliseconds timeout) {
  std::string id;
  WaitUntil([&] { return !(id = FindViewableWindow(pattern)).empty(); }, timeout);
  return id;
}

WindowInfo InspectWindow(const std::string& id) {
  const std::string text = RunTool({"xwininfo", "-id", id}).out;
  WindowInfo info;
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
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("0x");
    if (at == std::string::npos || line.find("children") != std::string::npos) continue;
    if (line.find("Root window id:") != std::string::npos) continue;
    if (line.find("Parent window id:") != std::string::npos) continue;
    ids.push_back(line.substr(at, line.find(' ', at) - at));
  }
  return ids;
}

std::string ProbePath() {
  const char* probe = std::getenv("VITRASCOPE_X11_PROBE");
  return probe != nullptr ? probe : "vitrascope-x11-probe";
}

std::string ScreenSaverState() { return Trimmed(RunTool({ProbePath(), "screensaver"}).out); }

std::string GrabState() { return Trimmed(RunTool({ProbePath(), "grabs"}).out); }

PictureWindow::PictureWindow(int x, int y, int width, int height, int seed)
    : process_(std::make_unique<Subprocess>(std::vector<std::string>{
          ProbePath(), "picture", std::to_string(x), std::to_string(y), std::to_string(width),
          std::to_string(height), std::to_string(seed)})) {
  WaitUntil([this] { return process_->Stdout().find('\n') != std::string::npos || !process_->Running(); },
            Milliseconds(10000));
  const std::string line = FirstLine(process_->Stdout());
  if (line.rfind("ready ", 0) == 0) id_ = line.substr(6);
}

}  // namespace e2e
