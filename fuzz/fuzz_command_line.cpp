// The command line as the system hands it over: the mode it selects, and for
// a preview the argument vector the runtime makes of it, the host handle
// read from it and the preview branch run on the offscreen screen with one
// host window (id 4711) declared. The input is the text after the program's
// name (up to a NUL).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/ProcessArguments.h"
#include "platform/offscreen/Offscreen.h"
#include "shell/HostHandle.h"
#include "shell/SaverClass.h"
#include "shell/SaverMode.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

namespace {

constexpr uintptr_t kHostId = 4711;
const RECT kHostRect = {2, 1, 7, 5};

// The table of modes, written out again as plainly as possible.
SaverMode ExpectedMode(const std::string& text) {
  if (text.empty()) return kModeConfiguration;
  const std::string two = text.substr(0, 2);
  if (two == "/S" || two == "-S") return kModeFullScreen;
  if (two == "/s" || two == "-s") return kModeFullScreenAnnounced;
  if (two == "/c" || two == "-c") return kModeConfiguration;
  if (two == "/p" || two == "-p") return kModePreview;
  if (text == "debug") return kModeDebug;
  return kModeUnrecognised;
}

// atoi's reading, kept to the 32-bit range.
int32_t ExpectedHandle(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The runtime splits the command line at blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words{"vitrascope"};
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void PrepareShell() {
  platform::offscreen::Reset(10, 8);
  platform::ClearMessageQueue();
  g_drawRegion = DrawRegion{};
  g_cursor = CursorRecord{};
  std::strcpy(g_title, "Vitrascope");
  std::strcpy(g_className, "VITRASCOPE");
  RegisterSaverClass();
  platform::offscreen::AddForeignWindow(kHostId, kHostRect);
}

std::string LastBox() {
  const auto& boxes = platform::offscreen::MessageBoxes();
  return boxes.empty() ? std::string() : boxes.back().caption + ": " + boxes.back().text;
}

// The process's argument vector for as long as it lives.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& words) {
    for (const std::string& word : words) argv_.push_back(const_cast<char*>(word.c_str()));
    argv_.push_back(nullptr);
    platform::SetProcessArguments(static_cast<int>(words.size()), argv_.data());
  }
  ~Arguments() { platform::SetProcessArguments(0, nullptr); }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

 private:
  std::vector<char*> argv_;
};

void CheckPreview(const std::vector<std::string>& words) {
  const Arguments arguments(words);
  PrepareShell();

  const int created = CreateSaverWindow(kModePreview);
  if (words.size() != 3) {
    fuzz::Check(created == 0, "a preview with " + std::to_string(words.size()) + " arguments");
    fuzz::Check(LastBox() == "Preview: Preview mode impossible", "wrong box: " + LastBox());
    return;
  }
  const int32_t handle = ReadHostHandle(words[2].c_str());
  fuzz::Check(handle == ExpectedHandle(words[2].c_str()),
              "handle " + std::to_string(handle) + " read from \"" + words[2] + "\"");
  RECT rect{};
  const bool known =
      handle != 0 && GetWindowRect(reinterpret_cast<HWND>(static_cast<intptr_t>(handle)), &rect);
  if (!known) {
    fuzz::Check(created == 0, "a preview in a window that does not exist: " + words[2]);
    fuzz::Check(LastBox() == "Preview: Unable to find Scrprev window", "wrong box: " + LastBox());
    return;
  }
  fuzz::Check(created == 1, "no preview in a known window: " + LastBox());
  fuzz::Check(g_drawRegion.preview && g_drawRegion.x0 == rect.left && g_drawRegion.y0 == rect.top &&
                  g_drawRegion.width == rect.right - rect.left &&
                  g_drawRegion.height == rect.bottom - rect.top,
              "the region is not the host's rectangle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* chars = reinterpret_cast<const char*>(data);
  const std::string text(chars, strnlen(chars, size));
  const SaverMode mode = ParseSaverMode(text.c_str());
  fuzz::Check(mode == ExpectedMode(text), "mode " + std::to_string(mode) + " for \"" + text + "\"");
  if (mode == kModePreview) CheckPreview(SplitAtBlanks(text));
  return 0;
}
