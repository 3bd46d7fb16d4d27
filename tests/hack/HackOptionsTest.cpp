// The hack's command line: both spellings, the window's sources and their
// order, the ranges, and one reason for every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hack/HackOptions.h"

namespace {

struct Parsed {
  bool ok = false;
  HackOptions options;
  std::string error;
};

// The arguments come without a program name, so an empty list is a count of zero. A null
// environmentWindow stands for an unset XSCREENSAVER_WINDOW; passing it in keeps the result from
// depending on the shell that runs the tests.
Parsed Parse(std::vector<const char*> arguments, const char* environmentWindow = nullptr) {
  Parsed parsed;
  parsed.ok = ParseHackOptions(static_cast<int>(arguments.size()), arguments.data(),
                               environmentWindow, &parsed.options, &parsed.error);
  return parsed;
}

TEST(HackOptionsTest, DefaultsAreAnOwnWindowAndTheSettings) {
  const Parsed parsed = Parse({});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.options.window, HackOptions::Window::kOwn);
  // These three are tested for being given at all, not for their values: a missing one leaves the
  // choice to the settings, which a given 0 or false must not do.
  EXPECT_FALSE(parsed.options.effect || parsed.options.cycles || parsed.options.full);
  EXPECT_EQ(parsed.options.delayMicroseconds, 10000);
  EXPECT_FALSE(parsed.options.showFrameRate);
}

TEST(HackOptionsTest, EveryOptionInBothSpellings) {
  for (const char* dashes : {"-", "--"}) {
    const std::string p(dashes);
    const std::string effect = p + "effect", cycles = p + "cycles", full = p + "full",
                      delay = p + "delay", fps = p + "fps", root = p + "root";
    // Values at the ends of their ranges: 7 is the highest effect, 2147483647 the largest 32-bit
    // int and 0 the shortest delay.
    const Parsed parsed = Parse({effect.c_str(), "7", cycles.c_str(), "2147483647", full.c_str(),
                                 delay.c_str(), "0", fps.c_str(), root.c_str()});
    ASSERT_TRUE(parsed.ok) << dashes << parsed.error;
    EXPECT_EQ(*parsed.options.effect, 7);
    EXPECT_EQ(*parsed.options.cycles, 2147483647);
    EXPECT_TRUE(*parsed.options.full);
    EXPECT_EQ(parsed.options.delayMicroseconds, 0);
    EXPECT_TRUE(parsed.options.showFrameRate);
    EXPECT_EQ(parsed.options.window, HackOptions::Window::kRoot);
  }
  // A later option overrides an earlier one, so -no-full undoes --full, and both dash spellings
  // mix in one command line. Values may also be joined with an equals sign, and cycles must come
  // back as a given 0, not as absent.
  const Parsed last = Parse({"--full", "-no-full", "--cycles=0", "--effect=0"});
  ASSERT_TRUE(last.ok) << last.error;
  EXPECT_FALSE(*last.options.full);
  EXPECT_EQ(*last.options.cycles, 0);
}

// --window-id wins over everything, wherever it stands; XSCREENSAVER_WINDOW
// is the root that --root (or no window option) names; --window makes its
// own whatever the variable says; of --window and --root the last counts.
TEST(HackOptionsTest, TheWindowIdWinsAndTheEnvironmentIsTheRoot) {
  // Ids are read in hex or decimal: 0x4a0001 and 4849665 are the same number, as are 0X1F and 31.
  // An empty variable acts like an unset one, so --root then yields kRoot instead of an error.
  const struct {
    std::vector<const char*> arguments;
    const char* environment;
    HackOptions::Window window;
    uintptr_t id;
  } cases[] = {
      {{"--window-id", "0x4a0001"}, nullptr, HackOptions::Window::kId, 0x4a0001},
      {{"-window-id", "4849665"}, nullptr, HackOptions::Window::kId, 4849665},
      {{"--window-id", "0x4a0001"}, "0x600008", HackOptions::Window::kId, 0x4a0001},
      {{"--root", "--window-id", "12"}, "0x600008", HackOptions::Window::kId, 12},
      {{"--window-id", "12", "--root"}, "0x600008", HackOptions::Window::kId, 12},
      {{"--window-id", "12", "--window"}, "0x600008", HackOptions::Window::kId, 12},
      {{"--root"}, "0x600008", HackOptions::Window::kId, 0x600008},
      {{"--cycles", "9"}, "0X1F", HackOptions::Window::kId, 0x1F},
      {{}, "31", HackOptions::Window::kId, 31},
      {{"--window"}, "0x600008", HackOptions::Window::kOwn, 0},
      {{"--root", "--window"}, "0x600008", HackOptions::Window::kOwn, 0},
      {{"--window-id", "12", "--window"}, nullptr, HackOptions::Window::kId, 12},
      {{"--window", "--root"}, nullptr, HackOptions::Window::kRoot, 0},
      {{"--root"}, "", HackOptions::Window::kRoot, 0},
      {{"--root"}, nullptr, HackOptions::Window::kRoot, 0},
      {{}, nullptr, HackOptions::Window::kOwn, 0},
      // The variable is not read where it cannot count.
      {{"--window-id", "12"}, "junk", HackOptions::Window::kId, 12},
      {{"--window"}, "junk", HackOptions::Window::kOwn, 0},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.arguments, c.environment);
    const std::string label = (c.arguments.empty() ? std::string("(none)") : c.arguments[0]) +
                              " with " + (c.environment ? c.environment : "(unset)");
    ASSERT_TRUE(parsed.ok) << label << ": " << parsed.error;
    EXPECT_EQ(parsed.options.window, c.window) << label;
    // The other rows carry 0 only to fill the column, so the id is compared just where an id is
    // chosen.
    if (c.window == HackOptions::Window::kId) {
      EXPECT_EQ(parsed.options.windowId, c.id) << label;
    }
  }
}

TEST(HackOptionsTest, BadInputIsRefusedWithItsReason) {
  // Several numbers lie one past a limit: effect 8, cycles 2147483648, delay 10000001, and window
  // id 0x20000000, the first to need more than the 29 bits of an X resource id. The twenty-digit
  // cycles value overflows 64 bits too and must be refused, not wrapped. The -1 after --effect is
  // taken as its value, so the message quotes it as a bad number, not as an unknown option.
  const struct {
    std::vector<const char*> arguments;
    const char* environment;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, nullptr, "unknown option \"--bogus\""},
      {{"stray"}, nullptr, "unexpected argument \"stray\""},
      {{"-"}, nullptr, "unexpected argument \"-\""},
      {{"--effect", "8"}, nullptr, "from 0 to 7, not \"8\""},
      {{"--effect", "-1"}, nullptr, "not \"-1\""},
      {{"--effect", "+3"}, nullptr, "not \"+3\""},
      {{"--effect"}, nullptr, "--effect wants a number"},
      {{"--cycles", "2147483648"}, nullptr, "not \"2147483648\""},
      {{"--cycles", "99999999999999999999"}, nullptr, "not \"99999999999999999999\""},
      {{"--delay", "10000001"}, nullptr, "from 0 to 10000000"},
      {{"--delay", "1e3"}, nullptr, "not \"1e3\""},
      {{"--delay", ""}, nullptr, "not \"\""},
      {{"--fps=yes"}, nullptr, "--fps takes no value"},
      {{"--window-id", "0"}, nullptr, "not \"0\""},
      {{"--window-id", "0x"}, nullptr, "not \"0x\""},
      {{"--window-id", "0x20000000"}, nullptr, "not \"0x20000000\""},
      {{"--window-id", "12abc"}, nullptr, "not \"12abc\""},
      {{}, "junk", "XSCREENSAVER_WINDOW holds no window id: \"junk\""},
      {{"--root"}, "0x", "XSCREENSAVER_WINDOW holds no window id: \"0x\""},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.arguments, c.environment);
    EXPECT_FALSE(parsed.ok) << (c.arguments.empty() ? c.environment : c.arguments[0]);
    // The reason is only a part of the message, so the wording around it may change without
    // breaking a row.
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(HackOptionsTest, HelpNamesEveryOption) {
  // Help is granted although the variable holds junk, which would be refused without -help, so a
  // user with a bad environment can still read the usage.
  const Parsed parsed = Parse({"-help"}, "junk");
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.options.help);
  const std::string usage = HackUsage("vitramelt");
  // This list is kept by hand: a new option is checked against the usage text only once its name
  // is added here.
  for (const char* option : {"--window", "--root", "--window-id", "--effect", "--cycles", "--full",
                             "--no-full", "--delay", "--fps", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
