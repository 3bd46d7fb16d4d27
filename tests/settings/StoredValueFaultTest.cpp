// Stored settings that no dialog writes: values of another type or size
// (put there by hand, by another program or by a damaged store) and values
// at the ends of their range. Each is read as the registry rules say (data
// of up to 4 bytes lands in the setting's low bytes, anything longer gives
// the default) and the saver then runs with it, every pixel access inside
// the picture (the sanitizer build checks that) and ending as the mouse
// rules say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/Registry.h"
#include "settings/SettingsStore.h"
#include "tests/FaultRun.h"
#include "tests/ScratchRegistry.h"

namespace {

using fault_run::Outcome;

constexpr DWORD kRegQword = 11;
constexpr DWORD kRegDwordBigEndian = 5;

class StoredValueFault : public ScratchRegistry {
 protected:
  // A store of nothing but the settings key, before each case.
  void FreshStore() {
    platform::ResetRegistry();
    std::filesystem::remove(File());
  }

  static void Put(const char* name, DWORD type, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Vitrascope", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Replaces the value's data by an SQL literal of any storage class,
  // behind the registry calls' back.
  void PutSql(const char* name, const std::string& literal) {
    Put(name, REG_DWORD, {0, 0, 0, 0});
    platform::ResetRegistry();
    const std::string command = "sqlite3 '" + File() +
                                "' \"UPDATE registry_values SET data = " + literal +
                                " WHERE name = '" + name + "'\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // LoadSettings as at a start of the program: the settings hold their
  // initial values until read.
  static Settings Load() {
    platform::ResetRegistry();
    g_settings = Settings{};
    LoadSettings();
    return g_settings;
  }

  // A short full-screen run on a small screen with the loaded settings,
  // ended by a large mouse move after the second frame.
  static Outcome RunWith(const Settings& settings) {
    fault_run::Start(40, 30, settings);
    platform::offscreen::MovePointer(39, 29);
    return fault_run::Run(kModeFullScreenAnnounced, [](int frame) {
      if (frame == 2) platform::offscreen::MovePointer(0, 0);
    });
  }
};

int32_t Field(const Settings& s, const std::string& name) {
  if (name == "threshold") return s.threshold;
  if (name == "numEffect") return s.numEffect;
  if (name == "nbCycles") return s.nbCycles;
  return s.isFull;
}

TEST_F(StoredValueFault, ValuesOfAnyTypeAndSizeAreReadAsTheRulesSay) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> bytes;
    int32_t expected;
  };
  // The bytes that are stored replace the setting's lowest ones; the rest
  // keep the initial value (threshold 20, numEffect 0, nbCycles 5000 =
  // 0x1388, isFull 0). More than 4 bytes: the default.
  const Case cases[] = {
      {"threshold", REG_SZ, {'5', 0}, 0x35},
      {"threshold", REG_SZ, {'1', '2', '3', '4', '5', 0}, 20},
      {"threshold", REG_BINARY, {}, 20},
      {"numEffect", REG_BINARY, {3}, 3},
      {"numEffect", REG_SZ, {'1', '2', 0}, 0x3231},
      {"numEffect", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {"nbCycles", kRegQword, {100, 0, 0, 0, 0, 0, 0, 0}, 5000},
      {"nbCycles", REG_BINARY, {0x10, 0x00}, 0x0010},
      {"nbCycles", REG_BINARY, {0xFF}, 0x13FF},
      {"nbCycles", REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
      {"isFull", kRegDwordBigEndian, {0, 0, 0, 1}, 0x01000000},
      {"isFull", REG_SZ, {0}, 0},
      {"isFull", REG_DWORD, {0, 0, 0, 0x80}, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of type " + std::to_string(c.type) + ", " +
                 std::to_string(c.bytes.size()) + " bytes");
    FreshStore();
    Put(c.name, c.type, c.bytes);
    Settings loaded = Load();
    EXPECT_EQ(Field(loaded, c.name), c.expected);
    if (loaded.nbCycles > 5000) loaded.nbCycles = 5000;  // the run only has to start
    const Outcome outcome = RunWith(loaded);
    EXPECT_TRUE(outcome.created);
    EXPECT_GE(outcome.frames, 2);
  }
}

TEST_F(StoredValueFault, DataOfAnySqlStorageClassIsReadAsItsBytes) {
  struct Case {
    const char* name;
    const char* literal;
    int32_t expected;
  };
  const Case cases[] = {
      {"numEffect", "'abc'", 0x636261},  // text: its characters
      {"numEffect", "7", '7'},           // an integer: its decimal text
      {"threshold", "1.5", 0x352E31},    // a real: "1.5"
      {"nbCycles", "x''", 5000},         // no bytes: the initial value stays
      {"nbCycles", "'a much longer text'", 5000},
      {"isFull", "x'0100000000'", 0},  // five bytes: the default
  };
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs the sqlite3 tool";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.literal);
    FreshStore();
    PutSql(c.name, c.literal);
    const Settings loaded = Load();
    EXPECT_EQ(Field(loaded, c.name), c.expected);
    const Outcome outcome = RunWith(loaded);
    EXPECT_TRUE(outcome.created);
    EXPECT_GE(outcome.frames, 2);
  }
}

TEST_F(StoredValueFault, AnEffectOutsideTheListChangesNoPixel) {
  for (int32_t effect : {12, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(effect);
    Settings settings;
    settings.numEffect = effect;
    settings.isFull = 1;
    fault_run::Start(40, 30, settings);
    const Outcome outcome = fault_run::Run(kModeFullScreen, nullptr, 5);
    EXPECT_TRUE(outcome.StoppedByTest());
    EXPECT_EQ(fault_run::ChangedPixels(), 0);
  }
}

TEST_F(StoredValueFault, ThresholdsAtTheEndsOfTheRange) {
  Settings settings;
  settings.nbCycles = 50;
  // -1: the first mouse-move message ends the run, even one that moves nothing.
  settings.threshold = -1;
  fault_run::Start(40, 30, settings);
  platform::offscreen::MovePointer(10, 10);
  Outcome outcome = fault_run::Run(kModeFullScreen, [](int frame) {
    if (frame == 3) platform::offscreen::MovePointer(10, 10);
  });
  EXPECT_FALSE(outcome.StoppedByTest());
  EXPECT_EQ(outcome.frames, 4);  // the move is handled in frame 4, its WM_DESTROY in 5

  // 2^31 - 1: no move on the screen exceeds it.
  settings.threshold = INT32_MAX;
  fault_run::Start(40, 30, settings);
  platform::offscreen::MovePointer(0, 0);
  outcome = fault_run::Run(kModeFullScreen, [](int frame) {
    if (frame % 2 == 1) platform::offscreen::MovePointer(39, 29);
    if (frame % 2 == 0) platform::offscreen::MovePointer(0, 0);
  });
  EXPECT_TRUE(outcome.StoppedByTest());
}

TEST_F(StoredValueFault, StepCountsAtTheEndsOfTheRange) {
  Settings settings;
  for (int32_t cycles : {0, -5, INT32_MIN}) {
    SCOPED_TRACE(cycles);
    settings.nbCycles = cycles;
    fault_run::Start(40, 30, settings);
    bool unchanged = true;
    const Outcome outcome = fault_run::Run(
        kModeFullScreen, [&](int) { unchanged = unchanged && fault_run::ChangedPixels() == 0; }, 5);
    EXPECT_EQ(outcome.frames, 5);
    EXPECT_TRUE(unchanged);
  }
  // Two million steps on a 16 x 12 screen: each frame runs all of them
  // until the run ends. The move after frame 1 is handled at the start of
  // frame 2, whose steps stop at the next look at the queue, unpresented.
  settings.nbCycles = 2'000'000;
  settings.numEffect = 7;
  settings.threshold = 5;
  fault_run::Start(16, 12, settings);
  platform::offscreen::MovePointer(8, 6);
  const Outcome outcome = fault_run::Run(kModeFullScreen, [](int frame) {
    if (frame == 1) platform::offscreen::MovePointer(15, 11);
  });
  EXPECT_FALSE(outcome.StoppedByTest());
  EXPECT_EQ(outcome.frames, 1);
  EXPECT_GT(fault_run::ChangedPixels(), 0);
}

}  // namespace
