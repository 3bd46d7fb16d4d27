// Loading and saving the four settings under HKCU\Software\Vitrascope.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Win32.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/ScratchRegistry.h"

namespace {

// Checks LoadSettings and SaveSettings from both sides: direct registry calls put values in before
// a load and fetch them after a save. Both functions work on the global g_settings, so what a load
// yields is judged after overwriting that global first. The tests that save call LoadSettings
// beforehand, also where that load fails, and set their new values after it because a load
// replaces them.
const char kKey[] = "Software\\Vitrascope";

class SettingsStore : public ScratchRegistry {
 protected:
  // Creates the key when it is missing, so a test can store values before the first LoadSettings.
  // A failed ASSERT leaves this helper only; the calling test goes on.
  static void Store(const char* name, const void* data, DWORD size, DWORD type = REG_DWORD) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void StoreDword(const char* name, int32_t value) { Store(name, &value, sizeof(value)); }

  // ERROR_FILE_NOT_FOUND when the value is not there.
  static LSTATUS Stored(const char* name, int32_t* value, DWORD* type = nullptr) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = sizeof(*value);
    status = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return status;
  }

  // -7 is neither a default nor a value stored here, so a field that the load skips stands out.
  static void Scramble() { g_settings = {-7, -7, -7, -7}; }
};

TEST_F(SettingsStore, FirstStartCreatesTheKeyEmptyAndUsesTheDefaults) {
  Scramble();
  LoadSettings();
  EXPECT_EQ(g_settings.threshold, 20);
  EXPECT_EQ(g_settings.numEffect, 0);
  EXPECT_EQ(g_settings.nbCycles, 5000);
  EXPECT_EQ(g_settings.isFull, 0);
  HKEY key = nullptr;
  // Stored would report ERROR_FILE_NOT_FOUND for a missing key too. Opening the key first makes
  // the loop below prove that it exists and is empty.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  int32_t value = 0;
  for (const char* name : {"threshold", "numEffect", "nbCycles", "isFull"}) {
    EXPECT_EQ(Stored(name, &value), ERROR_FILE_NOT_FOUND) << name;
  }
}

TEST_F(SettingsStore, StoredValuesAreLoadedAndUnreadableOnesTakeTheirDefault) {
  StoreDword("threshold", 35);
  StoreDword("nbCycles", 123);
  // Cut to its first four bytes this would load as 1, so the 0 expected below shows that the
  // default was taken instead.
  const uint64_t tooLarge = 1;
  Store("numEffect", &tooLarge, sizeof(tooLarge), REG_BINARY);
  Scramble();
  LoadSettings();
  EXPECT_EQ(g_settings.threshold, 35);
  EXPECT_EQ(g_settings.numEffect, 0);  // larger than 4 bytes
  EXPECT_EQ(g_settings.nbCycles, 123);
  EXPECT_EQ(g_settings.isFull, 0);  // missing
}

TEST_F(SettingsStore, SaveWritesTheFourValuesAsDwords) {
  LoadSettings();
  g_settings = {44, 7, 9000, 1};
  SaveSettings();
  const struct {
    const char* name;
    int32_t expected;
  } rows[] = {{"threshold", 44}, {"numEffect", 7}, {"nbCycles", 9000}, {"isFull", 1}};
  for (const auto& row : rows) {
    int32_t value = 0;
    DWORD type = REG_NONE;
    ASSERT_EQ(Stored(row.name, &value, &type), ERROR_SUCCESS) << row.name;
    EXPECT_EQ(value, row.expected) << row.name;
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << row.name;
  }
  // Without this, the 9000 assigned before the save would still be there and the check would pass
  // with no load at all.
  Scramble();
  LoadSettings();
  EXPECT_EQ(g_settings.nbCycles, 9000);
}

TEST_F(SettingsStore, SaveOpensTheKeyTheLoadCouldNotAndSaysWhetherItWorked) {
  const std::string garbage(4096, '#');
  std::ofstream(File(), std::ios::binary) << garbage;
  ::testing::internal::CaptureStderr();
  LoadSettings();
  ::testing::internal::GetCapturedStderr();
  // The file is mended (by hand, say) while the dialog shows.
  std::filesystem::remove(File());
  g_settings = {21, 1, 4999, 1};
  std::string failure = "untouched";
  // The load got no usable key, and the file is gone: this save has to make both store and key
  // itself.
  EXPECT_TRUE(SaveSettings(&failure));
  // Success leaves the text alone, so callers must go by the return value and not by whether the
  // string is empty.
  EXPECT_EQ(failure, "untouched");
  int32_t value = 0;
  EXPECT_EQ(Stored("nbCycles", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 4999);
}

TEST_F(SettingsStore, AStoreThatCannotBeUsedGivesTheDefaultsAndIsNotOverwritten) {
  const std::string garbage(4096, '#');
  std::ofstream(File(), std::ios::binary) << garbage;
  ::testing::internal::CaptureStderr();
  Scramble();
  LoadSettings();
  // One field changes; the other defaults must survive both the failed load and the failed save.
  g_settings.threshold = 99;
  std::string failure;
  EXPECT_FALSE(SaveSettings(&failure));
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // The save says what failed: a write, though the file could not even be read.
  EXPECT_EQ(failure, "cannot write the registry store \"" + File() + "\": file is not a database");
  EXPECT_EQ(g_settings.numEffect, 0);
  EXPECT_EQ(g_settings.nbCycles, 5000);
  EXPECT_EQ(ReadWhole(File()), garbage);
  EXPECT_NE(printed.find(File()), std::string::npos) << printed;
}

}  // namespace
