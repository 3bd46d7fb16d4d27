// The hack's command line, as XScreenSaver's hacks take theirs: every
// option with one dash or two, values in the next argument (or after `=`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct HackOptions {
  enum class Window { kOwn, kRoot, kId };
  Window window = Window::kOwn;
  uintptr_t windowId = 0;  // with kId
  // Whether --window or --root was given (XSCREENSAVER_WINDOW then counts
  // only with --root).
  bool windowChosen = false;
  std::optional<int32_t> effect;
  std::optional<int32_t> cycles;
  std::optional<bool> full;
  int64_t delayMicroseconds = 10000;
  bool showFrameRate = false;
  bool help = false;
};

constexpr int64_t kMaxDelayMicroseconds = 10'000'000;

// Reads the arguments after the program's name. `environmentWindow` is
// XSCREENSAVER_WINDOW (null when unset): the daemon's virtual root, which
// --root then names, as do no window options at all (a locker runs its
// saver so); --window-id wins over it and every other window option,
// wherever it stands, and --window makes its own window whatever it says. False, with one line
// saying why in `error`, on bad input.
bool ParseHackOptions(int count, const char* const* arguments, const char* environmentWindow,
                      HackOptions* options, std::string* error);

// A window id in decimal or in hexadecimal after 0x; 0 when `text` is not
// one (ids are never 0).
uintptr_t ParseWindowId(const char* text);

// The text --help prints.
std::string HackUsage(const char* program);
