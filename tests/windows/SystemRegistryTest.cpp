// CMyRegistry and the settings store on the system's own registry: keys
// created level by level, REG_DWORD values as the system stores them, data
// of other types, and the first start. Uses the key HKCU\Software\Vitrascope
// itself (deleted before and after each test) and HKCU\Software\VitrascopeTest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "settings/MyRegistry.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

// Runs CMyRegistry and LoadSettings/SaveSettings against the real registry of the current user and
// checks the outcome from the other side. The helpers call the Windows API directly, so a mistake
// made alike in the class's writing and reading still shows. The fixture removes both keys around
// each test, which makes every test begin as on a first start. The settings tests also share the
// global g_settings, which they overwrite before loading so that old values cannot pass for loaded
// ones.
constexpr char kTestKey[] = "Software\\VitrascopeTest";
constexpr char kSettingsKey[] = "Software\\Vitrascope";

bool KeyExists(const char* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Gives 0 for a missing key as well as an empty one, so a test that means "empty" also checks
// KeyExists.
DWORD ValueCount(const char* subKey) {
  HKEY key = nullptr;
  DWORD values = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return values;
}

// The raw outcome of one query. The size is that of the data in the registry, which can differ
// from the four bytes that data holds.
struct StoredValue {
  LSTATUS status;
  DWORD type;
  DWORD size;
  uint32_t data;
};

StoredValue QueryValue(const char* subKey, const char* name) {
  // The size goes in as the room available and comes out as the stored size. If the key cannot be
  // opened, these starting values are the result, with a status that reads as not found.
  StoredValue stored{ERROR_FILE_NOT_FOUND, REG_NONE, sizeof(uint32_t), 0};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
  stored.status = RegQueryValueExA(key, name, nullptr, &stored.type,
                                   reinterpret_cast<BYTE*>(&stored.data), &stored.size);
  RegCloseKey(key);
  return stored;
}

// Plants data without going through CMyRegistry, so a test can store types other than REG_DWORD.
// It returns void because the ASSERT macros need that; a failure in them leaves this helper, not
// the calling test.
void SetRawValue(const char* subKey, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  // Creates the missing levels of the path, or opens the key if it is already there.
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, subKey, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class SystemRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteKeys(); }
  void TearDown() override { DeleteKeys(); }
  // Deletes subkeys too, which the nested One\Two path needs. The results are ignored because a
  // key that is not there is the normal case. Running before each test as well clears what an
  // interrupted run left behind.
  static void DeleteKeys() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  }
};

TEST_F(SystemRegistryTest, OpenCreatesEveryMissingLevelOnlyWhenAsked) {
  // The constructor argument decides whether Open may create keys: 0 refuses, 1 creates.
  CMyRegistry refusing(0);
  EXPECT_EQ(refusing.Open("HKCU\\Software\\VitrascopeTest\\One\\Two"), 0);
  // Looks at the topmost level that would have been created, so even a partly built path fails.
  EXPECT_FALSE(KeyExists(kTestKey));

  CMyRegistry creating(1);
  EXPECT_EQ(creating.Open("HKCU\\Software\\VitrascopeTest\\One\\Two"), 1);
  EXPECT_TRUE(KeyExists("Software\\VitrascopeTest\\One\\Two"));
  EXPECT_EQ(ValueCount("Software\\VitrascopeTest\\One\\Two"), 0u);
  // The refusing object, whose first Open failed, now succeeds: the flag bars creating keys, not
  // opening existing ones.
  EXPECT_EQ(refusing.Open("HKCU\\Software\\VitrascopeTest\\One\\Two"), 1);
}

TEST_F(SystemRegistryTest, WriteDwordStoresARegDwordThatLongAndShortRootNamesReadBack) {
  CMyRegistry writer(1);
  ASSERT_EQ(writer.Open("HKEY_CURRENT_USER\\Software\\VitrascopeTest"), 1);
  EXPECT_EQ(writer.WriteDword("nbCycles", 5000), 1);
  // A REG_DWORD has no sign, so -3 is stored as 0xFFFFFFFD and must come back as -3 through
  // int32_t.
  EXPECT_EQ(writer.WriteDword("threshold", -3), 1);

  const StoredValue stored = QueryValue(kTestKey, "nbCycles");
  EXPECT_EQ(stored.status, ERROR_SUCCESS);
  EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(stored.size, 4u);
  EXPECT_EQ(stored.data, 5000u);

  CMyRegistry reader(0);
  // Opened for writing under the long root name and here under the short one; both must lead to
  // the same key.
  ASSERT_EQ(reader.Open("HKCU\\Software\\VitrascopeTest"), 1);
  int32_t value = 0;
  EXPECT_EQ(reader.ReadDword("nbCycles", &value), 1);
  EXPECT_EQ(value, 5000);
  EXPECT_EQ(reader.ReadDword("threshold", &value), 1);
  EXPECT_EQ(value, -3);
  EXPECT_EQ(reader.ReadDword("missing", &value), 0);
}

TEST_F(SystemRegistryTest, ReadDwordTakesAnyDataOfAtMostFourBytes) {
  // Lowest byte first, so these two bytes read as 0x1234.
  const unsigned char twoBytes[] = {0x34, 0x12};
  SetRawValue(kTestKey, "short", REG_BINARY, twoBytes, sizeof(twoBytes));
  const char text[] = "1234567";  // eight bytes with the zero
  SetRawValue(kTestKey, "long", REG_SZ, text, sizeof(text));

  CMyRegistry key(0);
  ASSERT_EQ(key.Open("HKCU\\Software\\VitrascopeTest"), 1);
  // A recognisable pattern that shows which bytes ReadDword writes: the two low ones change and
  // 0x7F7F stays above them.
  int32_t value = 0x7F7F7F7F;
  EXPECT_EQ(key.ReadDword("short", &value), 1);
  EXPECT_EQ(value, 0x7F7F1234);  // the bytes beyond the data keep theirs
  // Eight bytes do not fit into the four of an int32_t, so the read is refused, not cut short.
  EXPECT_EQ(key.ReadDword("long", &value), 0);
}

TEST_F(SystemRegistryTest, AFailedOpenRefusesReadsAndWrites) {
  CMyRegistry key(1);
  // A root name without a subkey is refused even though this object may create keys.
  EXPECT_EQ(key.Open("HKCU"), 0);
  EXPECT_EQ(key.Root(), nullptr);
  // A value that is no result of a read, so the check below shows that a refused read leaves the
  // caller's variable untouched.
  int32_t value = 11;
  EXPECT_EQ(key.ReadDword("threshold", &value), 0);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(key.WriteDword("threshold", 1), 0);
}

TEST_F(SystemRegistryTest, FirstStartCreatesTheEmptyKeyAndTakesTheDefaults) {
  // None of these four equals its default, so each default seen below was set by LoadSettings.
  g_settings = Settings{1, 2, 3, 4};
  LoadSettings();
  EXPECT_EQ(g_settings.threshold, 20);
  EXPECT_EQ(g_settings.numEffect, 0);
  EXPECT_EQ(g_settings.nbCycles, 5000);
  EXPECT_EQ(g_settings.isFull, 0);
  EXPECT_TRUE(KeyExists(kSettingsKey));
  // Loading creates the key but does not write the defaults into it; values appear only on saving.
  EXPECT_EQ(ValueCount(kSettingsKey), 0u);
}

TEST_F(SystemRegistryTest, SavedSettingsAreFourDwordsThatTheNextStartReads) {
  // Runs first as at a program start, which creates the key before anything is saved.
  LoadSettings();
  // In member order: threshold, numEffect, nbCycles, isFull.
  g_settings = Settings{33, 12, 1234, 1};
  SaveSettings();
  // The exact count also catches a value saved under an unexpected name besides the four looked up
  // below.
  EXPECT_EQ(ValueCount(kSettingsKey), 4u);
  for (const auto& [name, expected] : {std::pair{"threshold", 33u}, std::pair{"numEffect", 12u},
                                       std::pair{"nbCycles", 1234u}, std::pair{"isFull", 1u}}) {
    const StoredValue stored = QueryValue(kSettingsKey, name);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD)) << name;
    EXPECT_EQ(stored.data, expected) << name;
  }
  // Puts the defaults back in memory, so the values checked next can only have come from the
  // registry.
  g_settings = Settings{};
  LoadSettings();
  EXPECT_EQ(g_settings.threshold, 33);
  EXPECT_EQ(g_settings.numEffect, 12);
  EXPECT_EQ(g_settings.nbCycles, 1234);
  EXPECT_EQ(g_settings.isFull, 1);
}

TEST_F(SystemRegistryTest, AValueThatCannotBeReadTakesItsDefaultAlone) {
  const DWORD threshold = 7;
  SetRawValue(kSettingsKey, "threshold", REG_DWORD, &threshold, sizeof(threshold));
  // Fourteen bytes with the zero, more than the four ReadDword accepts, so nbCycles exists but
  // cannot be read.
  const char tooLong[] = "five thousand";
  SetRawValue(kSettingsKey, "nbCycles", REG_SZ, tooLong, sizeof(tooLong));
  g_settings = Settings{1, 2, 3, 4};
  LoadSettings();
  // The good value survives its unreadable neighbour: each setting falls back by itself, not the
  // whole set.
  EXPECT_EQ(g_settings.threshold, 7);
  EXPECT_EQ(g_settings.nbCycles, 5000);
  // Never stored in this test, so the 2 and 4 set above give way to the defaults, just as for the
  // unreadable value.
  EXPECT_EQ(g_settings.numEffect, 0);
  EXPECT_EQ(g_settings.isFull, 0);
}

}  // namespace
