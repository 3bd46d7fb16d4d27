/*
 * Turns the command line into a HackOptions in two stages. Parser goes through the arguments once,
 * left to right, splits each into a name and an optional value, writes straight into the caller's
 * options and stops at the first bad argument with a line in `error`. ParseHackOptions then
 * settles which window is meant, which has to wait for the last argument because --window-id may
 * stand anywhere. That option and the environment's value both go through ParseWindowId, whose 0
 * means failure.
 */
#include "hack/HackOptions.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// The option's name without its dashes, and its value after `=` if any.
struct Spelled {
  std::string_view name;
  std::optional<std::string_view> value;
};

// `--delay=5` and `-delay=5` both give the name `delay` and the value `5`; `--fps` has no value,
// while `--delay=` has an empty one, which still counts as given. A lone `-` or a word without a
// dash gives nullopt. The views point into the argument's own characters and copy nothing.
std::optional<Spelled> Spelling(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return std::nullopt;
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  Spelled spelled{argument, std::nullopt};
  if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
    spelled.name = argument.substr(0, equals);
    spelled.value = argument.substr(equals + 1);
  }
  return spelled;
}

// A whole decimal number within [low, high].
bool ReadNumber(std::string_view text, int64_t low, int64_t high, int64_t* number) {
  // from_chars would take a minus sign by itself, so `-0` would pass the range test without this.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  int64_t value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping short of the end means that something follows the digits: `10ms` is refused, not read
  // as 10. A number too big for int64_t fails through `code`.
  if (code != std::errc() || end != text.data() + text.size()) return false;
  if (value < low || value > high) return false;
  *number = value;
  return true;
}

struct NumberOption {
  const char* name;
  int64_t low;
  int64_t high;
};

// The bounds of the effect and the cycles both fit in int32_t, so the casts in One lose nothing.
constexpr NumberOption kEffect{"effect", 0, 7};
constexpr NumberOption kCycles{"cycles", 0, INT32_MAX};
constexpr NumberOption kDelay{"delay", 0, kMaxDelayMicroseconds};

class Parser {
 public:
  Parser(int count, const char* const* arguments, HackOptions* options, std::string* error)
      : count_(count), arguments_(arguments), options_(options), error_(error) {}

  bool Run() {
    for (index_ = 0; index_ < count_; ++index_) {
      if (!One(arguments_[index_])) return false;
    }
    return true;
  }

 private:
  bool Fail(std::string text) {
    *error_ = std::move(text);
    return false;
  }

  bool One(const char* argument) {
    const std::optional<Spelled> spelled = Spelling(argument);
    if (!spelled) return Fail(std::string("unexpected argument \"") + argument + "\"");
    const std::string_view name = spelled->name;
    if (name == "help" || name == "h") return Flag(*spelled, &options_->help);
    if (name == "root") return Window(*spelled, HackOptions::Window::kRoot);
    if (name == "window") return Window(*spelled, HackOptions::Window::kOwn);
    if (name == "fps") return Flag(*spelled, &options_->showFrameRate);
    if (name == "full" || name == "no-full") {
      // `--full=no` is an error, not another way to write --no-full.
      if (spelled->value) return Fail(std::string("--") + std::string(name) + " takes no value");
      // Assigned each time, so the last of --full and --no-full wins.
      options_->full = name == "full";
      return true;
    }
    if (name == "window-id") return WindowId(*spelled);
    int64_t number = 0;
    if (name == kEffect.name) {
      if (!Number(*spelled, kEffect, &number)) return false;
      options_->effect = static_cast<int32_t>(number);
      return true;
    }
    if (name == kCycles.name) {
      if (!Number(*spelled, kCycles, &number)) return false;
      options_->cycles = static_cast<int32_t>(number);
      return true;
    }
    // The field is an int64_t like the number read, so it is filled directly; ReadNumber leaves it
    // alone when it refuses the text.
    if (name == kDelay.name) return Number(*spelled, kDelay, &options_->delayMicroseconds);
    return Fail(std::string("unknown option \"") + argument + "\"");
  }

  bool Flag(const Spelled& spelled, bool* flag) {
    if (spelled.value) return Fail("--" + std::string(spelled.name) + " takes no value");
    *flag = true;
    return true;
  }

  bool Window(const Spelled& spelled, HackOptions::Window window) {
    if (spelled.value) return Fail("--" + std::string(spelled.name) + " takes no value");
    // A later --window or --root replaces an earlier one.
    options_->window = window;
    options_->windowChosen = true;
    return true;
  }

  // Without an `=` value this takes the next argument and moves index_ past it, so that Run
  // doesn't read it again as an option. It is taken whatever it looks like: in `--delay --fps` the
  // value is `--fps`, which ReadNumber then refuses.
  std::optional<std::string_view> Value(const Spelled& spelled) {
    if (spelled.value) return spelled.value;
    if (index_ + 1 >= count_) return std::nullopt;
    return std::string_view(arguments_[++index_]);
  }

  bool Number(const Spelled& spelled, const NumberOption& option, int64_t* number) {
    const std::optional<std::string_view> value = Value(spelled);
    if (!value) return Fail("--" + std::string(option.name) + " wants a number");
    if (!ReadNumber(*value, option.low, option.high, number)) {
      return Fail("--" + std::string(option.name) + " wants a whole number from " +
                  std::to_string(option.low) + " to " + std::to_string(option.high) + ", not \"" +
                  std::string(*value) + "\"");
    }
    return true;
  }

  bool WindowId(const Spelled& spelled) {
    const std::optional<std::string_view> value = Value(spelled);
    if (!value) return Fail("--window-id wants a window id");
    // ParseWindowId needs a terminating null, which a string_view doesn't promise.
    const std::string text(*value);
    options_->windowId = ParseWindowId(text.c_str());
    // Text that is no id and a plain `0` end here alike, so a parse that succeeds never leaves a
    // given --window-id at 0.
    if (options_->windowId == 0) {
      return Fail("--window-id wants a window id (decimal, or hexadecimal after 0x), not \"" +
                  text + "\"");
    }
    return true;
  }

  int count_;
  const char* const* arguments_;
  HackOptions* options_;
  std::string* error_;
  int index_ = 0;
};

}  // namespace

// `26` and `0x1a` both give 26. A bare `0x` is too short for the prefix test, so it is read as
// decimal, stops at the `x` and gives 0.
uintptr_t ParseWindowId(const char* text) {
  std::string_view digits(text);
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return 0;
  uint64_t value = 0;
  const auto [end, code] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (code != std::errc() || end != digits.data() + digits.size()) return 0;
  // X resource ids are 29 bits; anything wider names no window.
  if (value > 0x1FFFFFFFu) return 0;
  return static_cast<uintptr_t>(value);
}

// `options` has to come in with its defaults, since windowId and windowChosen are read below as
// signs of what the arguments held. After a failure it may be partly filled.
bool ParseHackOptions(int count, const char* const* arguments, const char* environmentWindow,
                      HackOptions* options, std::string* error) {
  if (!Parser(count, arguments, options, error).Run()) return false;
  // A nonzero id can only come from --window-id at this point, so it overrides --window and --root
  // in whatever order they stood.
  if (options->windowId != 0) {
    options->window = HackOptions::Window::kId;
    return true;
  }
  // `window` is kOwn both by default and after --window; windowChosen tells the two apart.
  const bool rootWanted = options->window == HackOptions::Window::kRoot || !options->windowChosen;
  // An empty variable counts as unset, and --help skips the variable so that a malformed one can't
  // keep the help from being printed.
  if (environmentWindow != nullptr && *environmentWindow != '\0' && !options->help && rootWanted) {
    options->windowId = ParseWindowId(environmentWindow);
    if (options->windowId == 0) {
      *error = std::string("XSCREENSAVER_WINDOW holds no window id: \"") + environmentWindow + "\"";
      return false;
    }
    options->window = HackOptions::Window::kId;
  }
  return true;
}

// The ranges and the default delay are typed out in this text, so a change to the NumberOption
// bounds or to the defaults in HackOptions has to be repeated here.
std::string HackUsage(const char* program) {
  return std::string("usage: ") + program +
         " [options]\n"
         "The desktop melts in a window, as an XScreenSaver hack (every option\n"
         "also with a single dash).\n"
         "  --window          its own window (the default without XSCREENSAVER_WINDOW)\n"
         "  --root            the whole screen: XSCREENSAVER_WINDOW when set (the\n"
         "                    daemon's window, also taken with no window option),\n"
         "                    else the virtual root\n"
         "  --window-id ID    the window ID (decimal, or hexadecimal after 0x); wins\n"
         "                    over XSCREENSAVER_WINDOW\n"
         "  --effect N        the effect, 0 to 7 (default: the saved settings)\n"
         "  --cycles N        steps per frame, 0 to 2147483647 (default: the settings)\n"
         "  --full, --no-full the whole 3 x 3 brush, or not (default: the settings)\n"
         "  --delay US        microseconds between frames, 0 to 10000000 (10000)\n"
         "  --fps             frames and presents per second in the bottom-left corner\n"
         "  --help            this text\n"
         "The settings are those `vitrascope /c` saves. Frames run at the pace --delay\n"
         "sets; the window shows the latest at most once per refresh of its monitor.\n";
}
