// Whole saver runs on the offscreen screen: any screen size (1 ... 64
// pixels a side at the start, 0 ... 96 when it changes during the run), any
// settings, any preview host rectangle, and events between frames (the
// pointer moving, the desktop changing size, the host going away). Every pixel access stays inside
// the picture and every run ends as the rules say. One line each:
//
//   screen W H                      the desktop at the start
//   mode S | s | p | debug          full screen, announced, preview, debug
//   settings THRESHOLD EFFECT CYCLES FULL
//   host LEFT TOP RIGHT BOTTOM      the preview host's rectangle
//   at FRAME move X Y | at FRAME resize W H | at FRAME key | at FRAME hostgone
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/Random.h"
#include "fuzz/FuzzInput.h"
#include "platform/Win32.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/ProcessArguments.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/Settings.h"
#include "shell/SaverClass.h"
#include "shell/SaverLoop.h"
#include "shell/SaverMode.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

namespace {

constexpr uintptr_t kHostId = 4711;
constexpr int kMaxSide = 64;
constexpr int kMaxCycles = 300;
// A run the mouse has not ended by then is ended by the fuzzer.
constexpr int kGiveUpFrame = 12;
constexpr WPARAM kStoppedByFuzzer = 0x5151;
constexpr int kPreviewFrames = 50;

struct Event {
  int frame = 0;
  std::string what;
  int32_t a = 0;
  int32_t b = 0;
};

struct Scenario {
  int width = 16;
  int height = 12;
  SaverMode mode = kModeFullScreen;
  Settings settings;
  RECT host = {2, 2, 10, 8};
  std::vector<Event> events;
};

int Side(int32_t value, int max) { return std::clamp<int32_t>(value, 0, max); }

Scenario Read(const uint8_t* data, size_t size) {
  Scenario scenario;
  scenario.settings.nbCycles = 50;
  for (std::string line : fuzz::Lines(data, size)) {
    const std::string word = fuzz::Word(line);
    if (word == "screen") {
      // At least one pixel at the start: frames are counted by their
      // presents, and a run without a picture presents nothing.
      scenario.width = std::max(1, Side(fuzz::Number(fuzz::Word(line)), kMaxSide));
      scenario.height = std::max(1, Side(fuzz::Number(fuzz::Word(line)), kMaxSide));
    } else if (word == "mode") {
      const std::string mode = fuzz::Word(line);
      scenario.mode = mode == "s"       ? kModeFullScreenAnnounced
                      : mode == "p"     ? kModePreview
                      : mode == "debug" ? kModeDebug
                                        : kModeFullScreen;
    } else if (word == "settings") {
      scenario.settings.threshold = fuzz::Number(fuzz::Word(line));
      scenario.settings.numEffect = fuzz::Number(fuzz::Word(line));
      scenario.settings.nbCycles = std::min(fuzz::Number(fuzz::Word(line)), kMaxCycles);
      scenario.settings.isFull = fuzz::Number(fuzz::Word(line));
    } else if (word == "host") {
      scenario.host.left = fuzz::Number(fuzz::Word(line));
      scenario.host.top = fuzz::Number(fuzz::Word(line));
      scenario.host.right = fuzz::Number(fuzz::Word(line));
      scenario.host.bottom = fuzz::Number(fuzz::Word(line));
    } else if (word == "at" && scenario.events.size() < 16) {
      Event event;
      event.frame = fuzz::Number(fuzz::Word(line));
      event.what = fuzz::Word(line);
      event.a = fuzz::Number(fuzz::Word(line));
      event.b = fuzz::Number(fuzz::Word(line));
      scenario.events.push_back(event);
    }
  }
  return scenario;
}

void PrepareShell(const Scenario& scenario) {
  platform::offscreen::Reset(scenario.width, scenario.height);
  platform::ClearMessageQueue();
  effects::ResetRand();
  g_settings = scenario.settings;
  g_drawRegion = DrawRegion{};
  g_cursor = CursorRecord{};
  std::strcpy(g_title, "Vitrascope");
  std::strcpy(g_className, "VITRASCOPE");
  RegisterSaverClass();
  platform::offscreen::AddForeignWindow(kHostId, scenario.host);
}

// The desktop at another size, in the fixed pattern.
void ResizeDesktop(int32_t width, int32_t height) {
  platform::offscreen::Screen screen;
  screen.width = Side(width, kMaxSide + 32);
  screen.height = Side(height, kMaxSide + 32);
  screen.pixels.resize(size_t(screen.width) * size_t(screen.height));
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      screen.pixels[size_t(y) * screen.width + x] = platform::offscreen::PatternPixel(x, y);
    }
  }
  platform::offscreen::SetScreen(screen);
}

void Act(const Event& event) {
  if (event.what == "move") {
    platform::offscreen::MovePointer(event.a, event.b);
  } else if (event.what == "resize") {
    ResizeDesktop(event.a, event.b);
  } else if (event.what == "key") {
    platform::offscreen::PressKey(0x1B);  // Escape
  } else if (event.what == "hostgone") {
    platform::offscreen::RemoveForeignWindow(kHostId);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Scenario scenario = Read(data, size);
  PrepareShell(scenario);
  char program[] = "vitrascope";
  char previewSwitch[] = "/p";
  char host[] = "4711";
  char* argv[] = {program, previewSwitch, host, nullptr};
  platform::SetProcessArguments(3, argv);

  if (CreateSaverWindow(scenario.mode) == 0) {
    platform::SetProcessArguments(0, nullptr);
    return 0;
  }
  const int presentsBefore = platform::offscreen::PresentCount();
  platform::offscreen::SetPresentHook([&scenario, presentsBefore](int presents) {
    const int frame = presents - presentsBefore;
    for (const Event& event : scenario.events) {
      if (event.frame == frame) Act(event);
    }
    if (scenario.mode != kModePreview && frame == kGiveUpFrame)
      PostMessageA(nullptr, WM_DESTROY, kStoppedByFuzzer, 0);
  });
  const WPARAM result = RunSaverLoop(scenario.mode);
  platform::offscreen::SetPresentHook(nullptr);
  platform::SetProcessArguments(0, nullptr);

  const int frames = platform::offscreen::PresentCount() - presentsBefore;
  if (scenario.mode == kModePreview) {
    fuzz::Check(frames == kPreviewFrames, "a preview of " + std::to_string(frames) + " frames");
  } else {
    // One message per frame: whatever the events queued comes first.
    const int queued = 4 * static_cast<int>(scenario.events.size());
    fuzz::Check(frames <= kGiveUpFrame + queued + 1, "the run went on after its WM_DESTROY");
    fuzz::Check(result == 0 || result == kStoppedByFuzzer, "an unknown result");
  }
  return 0;
}
