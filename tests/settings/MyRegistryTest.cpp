// CMyRegistry: taking paths apart, finding and creating keys, 32-bit values,
// and handles closed on every path.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Win32.h"
#include "platform/linux/Registry.h"
#include "settings/MyRegistry.h"
#include "tests/ScratchRegistry.h"

namespace {

// Tests CMyRegistry in two groups: name and path parsing, which needs no store, and key handling,
// which runs on the scratch store of ScratchRegistry. The second group acts through the class and
// checks many outcomes with KeyExists or direct registry calls, so the class does not vouch for
// itself. KeyExists opens for reading and closes again: looking creates no key and leaves no
// handle. The constructor argument decides what Open does with a missing key: 1 creates it, 0
// fails.
bool KeyExists(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(SplitFirst, CutsAtTheFirstBackslash) {
  struct Case {
    const char* text;
    const char* head;
    const char* rest;  // null: no backslash
  };
  const Case cases[] = {
      {"HKCU\\Software\\Vitrascope", "HKCU", "Software\\Vitrascope"},
      {"\\Software", "", "Software"},
      {"HKCU\\", "HKCU", ""},
      {"HKCU", "untouched", nullptr},
      {"", "untouched", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The marker tells a head that was left alone from one set to empty: "\Software" must give "",
    // "HKCU" must keep "untouched".
    CMyString head("untouched");
    const char* rest = SplitFirst(c.text, head);
    EXPECT_STREQ(head.CStr(), c.head);
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr);
    } else {
      EXPECT_STREQ(rest, c.rest);
    }
  }
}

TEST(RootKeyName, GivesTheLongNameOfPredefinedRootsOnly) {
  EXPECT_STREQ(RootKeyName(HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT");
  EXPECT_STREQ(RootKeyName(HKEY_CURRENT_USER), "HKEY_CURRENT_USER");
  EXPECT_STREQ(RootKeyName(HKEY_DYN_DATA), "HKEY_DYN_DATA");
  EXPECT_STREQ(RootKeyName(nullptr), "");
  // One above HKEY_DYN_DATA, which Win32 defines as 0x80000006. A handle without a name gives an
  // empty string, not null.
  EXPECT_STREQ(RootKeyName(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000007u))), "");
}

TEST(ParsePath, FindsTheRootByItsLongOrShortName) {
  struct Case {
    const char* path;
    HKEY root;
    const char* subKey;
  };
  const Case cases[] = {
      {"HKCU\\Software\\Vitrascope", HKEY_CURRENT_USER, "Software\\Vitrascope"},
      {"HKEY_CURRENT_USER\\Software\\Vitrascope", HKEY_CURRENT_USER, "Software\\Vitrascope"},
      {"HKCR\\.scr", HKEY_CLASSES_ROOT, ".scr"},
      {"HKEY_CURRENT_CONFIG\\System", HKEY_CURRENT_CONFIG, "System"},
      {"HKLM\\Software", HKEY_LOCAL_MACHINE, "Software"},
      {"HKU\\.DEFAULT", HKEY_USERS, ".DEFAULT"},
      {"HKPD\\x", HKEY_PERFORMANCE_DATA, "x"},
      {"HKEY_DYN_DATA\\x", HKEY_DYN_DATA, "x"},
      {"HKCU\\", HKEY_CURRENT_USER, ""},
      // Root names are case-sensitive: a path that names no root lies, as
      // a whole, below the current user.
      {"hkcu\\Software", HKEY_CURRENT_USER, "hkcu\\Software"},
      {"Software\\Vitrascope", HKEY_CURRENT_USER, "Software\\Vitrascope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new object per case: neighbouring rows expect HKEY_CURRENT_USER, and a root left from the
    // row before would let a parse that sets nothing pass.
    CMyRegistry registry(0);
    EXPECT_EQ(registry.ParsePath(c.path), 1);
    EXPECT_EQ(registry.Root(), c.root);
    EXPECT_STREQ(registry.SubKey().CStr(), c.subKey);
  }
}

// A failed parse clears the root but leaves the earlier subkey, so after a 0 it is Root(), not
// SubKey(), that shows the failure.
TEST(ParsePath, APathWithoutBackslashFailsAndKeepsTheSubkey) {
  CMyRegistry registry(1);
  ASSERT_EQ(registry.ParsePath("HKCU\\Software"), 1);
  EXPECT_EQ(registry.ParsePath("HKCU"), 0);
  EXPECT_EQ(registry.Root(), nullptr);
  EXPECT_STREQ(registry.SubKey().CStr(), "Software");
}

class MyRegistry : public ScratchRegistry {
 protected:
  void TearDown() override {
    // Runs after the test body's locals are destroyed, so a CMyRegistry that kept its key past its
    // destructor is counted here.
    EXPECT_EQ(platform::OpenRegistryKeyCount(), 0) << "a key handle was left open";
    ScratchRegistry::TearDown();
  }
};

TEST_F(MyRegistry, OpenFindsOrCreatesTheKey) {
  CMyRegistry finder(0);
  EXPECT_EQ(finder.Open("HKCU\\Software\\Vitrascope"), 0);
  EXPECT_EQ(finder.IsOpen(), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software"));

  CMyRegistry creator(1);
  EXPECT_EQ(creator.Open("HKCU\\Software\\Vitrascope"), 1);
  EXPECT_EQ(creator.IsOpen(), 1);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Vitrascope"));

  // The long and the short name address the same key.
  EXPECT_EQ(finder.Open("HKEY_CURRENT_USER\\Software\\Vitrascope"), 1);
  int32_t value = 0;
  EXPECT_EQ(creator.ReadDword("threshold", &value), 0);
  ASSERT_EQ(creator.WriteDword("nbCycles", 5000), 1);
  EXPECT_EQ(finder.ReadDword("nbCycles", &value), 1);
  EXPECT_EQ(value, 5000);
}

TEST_F(MyRegistry, CreatePathMakesEveryLevel) {
  CMyRegistry registry(1);
  EXPECT_EQ(registry.Open("HKEY_LOCAL_MACHINE\\A\\B\\C"), 1);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "A"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "A\\B"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "A\\B\\C"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "A"));

  // "Relative" names no root, so the whole path goes below the current user. Reopening the same
  // object must also release A\B\C, or the count in TearDown is not 0.
  EXPECT_EQ(registry.Open("Relative\\Key"), 1);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Relative\\Key"));
}

TEST_F(MyRegistry, WriteDwordStoresARegDword) {
  CMyRegistry registry(1);
  ASSERT_EQ(registry.Open("HKCU\\Software\\Vitrascope"), 1);
  ASSERT_EQ(registry.WriteDword("nbCycles", 5000), 1);
  ASSERT_EQ(registry.WriteDword("threshold", -1), 1);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vitrascope", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = REG_NONE;
  DWORD value = 0;
  // Goes in as the room in the buffer and comes back as the length of the data, so the 4 expected
  // below is what was stored.
  DWORD size = sizeof(value);
  EXPECT_EQ(
      RegQueryValueExA(key, "nbCycles", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(value, 5000u);
  RegCloseKey(key);

  int32_t back = 0;
  EXPECT_EQ(registry.ReadDword("threshold", &back), 1);
  EXPECT_EQ(back, -1);
}

TEST_F(MyRegistry, ReadDwordTakesAnyTypeThatFitsInFourBytes) {
  CMyRegistry registry(1);
  ASSERT_EQ(registry.Open("HKCU\\Software\\Vitrascope"), 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vitrascope", 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  const BYTE two[2] = {0x34, 0x12};
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  RegSetValueExA(key, "two", 0, REG_BINARY, two, sizeof(two));
  RegSetValueExA(key, "eight", 0, REG_BINARY, eight, sizeof(eight));
  RegCloseKey(key);

  // Bytes land from the low end and the rest stays: 0x34, 0x12 turn 0x7F000000 into 0x7F001234. A
  // caller must therefore set the variable before the read.
  int32_t value = 0x7F000000;
  EXPECT_EQ(registry.ReadDword("two", &value), 1);
  EXPECT_EQ(value, 0x7F001234);
  // Eight bytes do not fit: the read fails and writes nothing, though the first four alone would
  // have given 1.
  EXPECT_EQ(registry.ReadDword("eight", &value), 0);
  EXPECT_EQ(value, 0x7F001234);
}

TEST_F(MyRegistry, APathWithoutBackslashOpensNothingAndCreatesNothing) {
  CMyRegistry registry(1);
  EXPECT_EQ(registry.Open("HKCU"), 0);
  EXPECT_EQ(registry.Root(), nullptr);
  EXPECT_EQ(registry.CreatePath("HKCU"), 0);
  int32_t value = 42;
  EXPECT_EQ(registry.ReadDword("threshold", &value), 0);
  EXPECT_EQ(registry.WriteDword("threshold", 1), 0);
  EXPECT_EQ(value, 42);
  // Not even the store was touched.
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(MyRegistry, AFailedOpenRefusesReadsAndWritesEvenAfterASuccess) {
  CMyRegistry registry(0);
  // The temporary creates the key and is gone at the end of the statement; `registry`, built with
  // 0, can only find it.
  CMyRegistry(1).Open("HKCU\\Software\\Vitrascope");
  ASSERT_EQ(registry.Open("HKCU\\Software\\Vitrascope"), 1);
  EXPECT_EQ(registry.Open("HKCU\\Software\\Missing"), 0);
  // Were the handle of the first Open still in use, this write would land in Vitrascope and return
  // 1.
  EXPECT_EQ(registry.WriteDword("threshold", 1), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Missing"));
}

TEST_F(MyRegistry, OpenCreatesOnlyAKeyThatIsMissing) {
  // The store refuses a path with an empty level: that is no missing key,
  // and no level of it may be made.
  CMyRegistry registry(1);
  EXPECT_EQ(registry.Open("HKCU\\Software\\\\Vitrascope"), 0);
  EXPECT_EQ(registry.LastStatus(), ERROR_INVALID_PARAMETER);
  // Creating level by level from the left would have made Software before reaching the empty
  // level.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(MyRegistry, CreateSubKeyClosesItsParentWhenTheChildFails) {
  CMyRegistry registry(0);
  ASSERT_EQ(registry.CreateSubKey("HKEY_CURRENT_USER", "Software"), 1);
  // The parent opens, then the doubled backslash makes the child fail. TearDown's count shows
  // whether the parent was closed.
  EXPECT_EQ(registry.CreateSubKey("HKEY_CURRENT_USER\\Software", "bad\\\\name"), 0);
  EXPECT_EQ(registry.IsOpen(), 0);
  EXPECT_EQ(registry.CreateSubKey("HKEY_CURRENT_USER\\Missing", "Child"), 0);
  // A bare root name is a valid parent here, although Open refuses "HKCU". The key is made despite
  // the 0 given to the constructor.
  EXPECT_EQ(registry.CreateSubKey("HKCU", "Vitrascope"), 1);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Vitrascope"));
}

TEST_F(MyRegistry, AStoreThatCannotBeOpenedFailsEveryCall) {
  // The temporary stream is closed by the end of the statement, so the bytes are in the file
  // before the store is opened. They lack SQLite's header, hence the message expected below.
  std::ofstream(File()) << std::string(2048, '?');
  ::testing::internal::CaptureStderr();
  CMyRegistry registry(1);
  EXPECT_EQ(registry.Open("HKCU\\Software\\Vitrascope"), 0);
  int32_t value = 3;
  EXPECT_EQ(registry.ReadDword("threshold", &value), 0);
  EXPECT_EQ(registry.WriteDword("threshold", 1), 0);
  EXPECT_EQ(value, 3);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("file is not a database"), std::string::npos) << printed;
}

}  // namespace
