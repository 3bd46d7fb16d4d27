// The registry calls over the SQLite store: keys, values, handles, the
// file's location, and how the store behaves when the file is shared,
// locked, foreign or out of reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/Registry.h"
#include "platform/linux/RegistryStore.h"
#include "tests/AsNobody.h"
#include "tests/ScratchRegistry.h"

namespace {

using platform::KeyAddress;
using platform::RegistryStore;

// The address for tests that talk to the store directly: a root and a path below it, without a
// backslash at either end.
const KeyAddress kSettingsKey{HKEY_CURRENT_USER, "Software\\Vitrascope"};

// Creates a key and closes its handle at once, so that the call leaves nothing in
// OpenRegistryKeyCount. Only the status is of interest.
LSTATUS Create(HKEY root, const char* path) {
  HKEY key = nullptr;
  const LSTATUS status = RegCreateKeyA(root, path, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

// Tells whether a key is there by opening it. Opening never creates, so a missing key answers
// ERROR_FILE_NOT_FOUND and stays missing.
LSTATUS Exists(HKEY root, const char* path) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExA(root, path, 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

// Stores the four bytes of the DWORD as they lie in memory, and hands back the status so that
// tests can expect a refusal too.
LSTATUS SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value));
}

// ---- The calls ------------------------------------------------------------------

using RegistryCalls = ScratchRegistry;

TEST_F(RegistryCalls, CreatingAKeyMakesEveryLevelAndNamesIgnoreCase) {
  ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Vitrascope"), ERROR_SUCCESS);
  // Nobody created this level by name; it came into being on the way to its child.
  EXPECT_EQ(Exists(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  EXPECT_EQ(Exists(HKEY_CURRENT_USER, "software\\VITRASCOPE"), ERROR_SUCCESS);
  EXPECT_EQ(Exists(HKEY_CURRENT_USER, "Software\\Other"), ERROR_FILE_NOT_FOUND);
  // Each root has a tree of its own, so the same path under another root is not found.
  EXPECT_EQ(Exists(HKEY_LOCAL_MACHINE, "Software\\Vitrascope"), ERROR_FILE_NOT_FOUND);

  // Below an opened key, and with the key itself (empty subkey).
  HKEY software = nullptr;
  // The handle is opened for writing, which is enough both to create keys below it and to open
  // keys through it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE, &software), ERROR_SUCCESS);
  EXPECT_EQ(Create(software, "Child\\Grandchild"), ERROR_SUCCESS);
  EXPECT_EQ(Create(software, ""), ERROR_SUCCESS);
  EXPECT_EQ(Exists(software, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
  EXPECT_EQ(Exists(HKEY_CURRENT_USER, "Software\\Child\\Grandchild"), ERROR_SUCCESS);
  // Create and Exists close what they open and the test closed its own handle, so a number above 0
  // would mean a leaked one.
  EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
}

TEST_F(RegistryCalls, ValuesKeepTheirTypeAndBytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Vitrascope", &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "nbCycles", 5000), ERROR_SUCCESS);

  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof(value);
  // The value was written as "nbCycles": value names ignore case just as key names do.
  ASSERT_EQ(
      RegQueryValueExA(key, "NBCYCLES", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 5000u);
  EXPECT_EQ(size, 4u);

  // Replacing a value replaces its type too; an empty value stays empty.
  const char text[] = "melt";
  ASSERT_EQ(
      RegSetValueExA(key, "nbCycles", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)),
      ERROR_SUCCESS);
  char read[16] = {};
  size = sizeof(read);
  ASSERT_EQ(
      RegQueryValueExA(key, "nbCycles", nullptr, &type, reinterpret_cast<LPBYTE>(read), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The terminating zero is stored and counted like the other bytes, so "melt" takes five.
  EXPECT_EQ(size, sizeof(text));
  EXPECT_STREQ(read, "melt");

  // Null data is fine as long as the size is 0.
  ASSERT_EQ(RegSetValueExA(key, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  // Starts at a wrong number, so that the 0 expected below has to come from the call.
  size = 99;
  EXPECT_EQ(RegQueryValueExA(key, "empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  RegCloseKey(key);
}

TEST_F(RegistryCalls, QueryGivesTheSizeAndRefusesASmallBuffer) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Vitrascope", &key), ERROR_SUCCESS);
  const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const BYTE two[2] = {0x11, 0x22};
  ASSERT_EQ(RegSetValueExA(key, "eight", 0, REG_BINARY, eight, sizeof(eight)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "two", 0, REG_BINARY, two, sizeof(two)), ERROR_SUCCESS);

  // A known pattern, so that a refused query that had written part of its data would show.
  uint32_t buffer = 0xAABBCCDD;
  DWORD size = sizeof(buffer);
  EXPECT_EQ(
      RegQueryValueExA(key, "eight", nullptr, nullptr, reinterpret_cast<LPBYTE>(&buffer), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer, 0xAABBCCDDu);

  // Without a buffer the call is a question about the size. It succeeds although 0 is less than 8,
  // where a real buffer that is too small gets ERROR_MORE_DATA.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "eight", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);

  // Shorter data lands in the first bytes; the others keep what they held.
  size = sizeof(buffer);
  EXPECT_EQ(
      RegQueryValueExA(key, "two", nullptr, nullptr, reinterpret_cast<LPBYTE>(&buffer), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  // The two bytes replace the lowest two of the little-endian word: DD becomes 11 and CC becomes
  // 22, while AABB stays.
  EXPECT_EQ(buffer, 0xAABB2211u);

  size = sizeof(buffer);
  EXPECT_EQ(
      RegQueryValueExA(key, "missing", nullptr, nullptr, reinterpret_cast<LPBYTE>(&buffer), &size),
      ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// Rights belong to the handle, not to the key: two handles on one key differ in what they may do.
// After closing, a handle is refused as invalid, whatever its rights were.
TEST_F(RegistryCalls, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Vitrascope"), ERROR_SUCCESS);
  HKEY reader = nullptr;
  HKEY writer = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vitrascope", 0, KEY_QUERY_VALUE, &reader),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vitrascope", 0, KEY_SET_VALUE, &writer),
            ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof(value);
  EXPECT_EQ(SetDword(reader, "threshold", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(writer, "threshold", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(writer, "threshold", nullptr, nullptr,
                             reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(reader, "threshold", nullptr, nullptr,
                             reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_SUCCESS);
  HKEY child = nullptr;
  // A handle opened just for querying values may not create keys below itself either.
  EXPECT_EQ(RegCreateKeyA(reader, "Child", &child), ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(writer), ERROR_SUCCESS);
  // The variable still holds the old handle, so this checks that a second close is noticed.
  EXPECT_EQ(RegCloseKey(reader), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(writer, "threshold", 2), ERROR_INVALID_HANDLE);
  EXPECT_EQ(platform::OpenRegistryKeyCount(), 0);
}

TEST_F(RegistryCalls, PathsWithAnEmptyLevelAreRefused) {
  // The empty level comes first, last and in the middle.
  for (const char* path : {"\\Software", "Software\\", "Software\\\\Vitrascope"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Create(HKEY_CURRENT_USER, path), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Exists(HKEY_CURRENT_USER, path), ERROR_INVALID_PARAMETER);
  }
  // The path is refused before any level is made. Otherwise "Software\" would have left "Software"
  // behind.
  EXPECT_EQ(Exists(HKEY_CURRENT_USER, "Software"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryCalls, ValuesOutliveTheProcessInASqliteFile) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Vitrascope", &key), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "threshold", 33), ERROR_SUCCESS);
  RegCloseKey(key);

  platform::ResetRegistry();  // as a new process would start
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vitrascope", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD value = 0;
  DWORD size = sizeof(value);
  EXPECT_EQ(
      RegQueryValueExA(key, "threshold", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(value, 33u);
  RegCloseKey(key);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with SQLite's header text.
  EXPECT_EQ(ReadWhole(File()).rfind("SQLite format 3", 0), 0u);
}

// ---- Where the file is ------------------------------------------------------------

// Sets or clears an environment variable for one test, then restores it.
class EnvironmentVariable {
 public:
  // The old value is copied into a string, because the pointer from getenv may no longer be good
  // once the variable is changed. A null value means that the variable is to be unset.
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
      hadOld_ = true;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (hadOld_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // The pointer is kept, not a copy of the name, so the name must outlive the object. The tests
  // pass literals.
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set to an empty string; old_ is empty for
  // both.
  bool hadOld_ = false;
};

// The registry's own variable wins, then XDG_CONFIG_HOME, then .config below HOME. An empty
// variable counts as unset, and a relative XDG_CONFIG_HOME is passed over, so "relative/xdg" ends
// up below /home/u.
TEST(RegistryFile, ComesFromTheEnvironment) {
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/elsewhere/reg.sqlite", "/xdg", "/home/u", "/elsewhere/reg.sqlite"},
      {nullptr, "/xdg", "/home/u", "/xdg/vitrascope/registry.sqlite"},
      {"", "/xdg", "/home/u", "/xdg/vitrascope/registry.sqlite"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/vitrascope/registry.sqlite"},
      {nullptr, "", "/home/u", "/home/u/.config/vitrascope/registry.sqlite"},
      {nullptr, "relative/xdg", "/home/u", "/home/u/.config/vitrascope/registry.sqlite"},
  };
  for (const Case& c : cases) {
    // The three objects live for one round of the loop, so the old environment is back before the
    // next case starts.
    EnvironmentVariable registry("VITRASCOPE_REGISTRY", c.registry);
    EnvironmentVariable xdg("XDG_CONFIG_HOME", c.xdg);
    EnvironmentVariable home("HOME", c.home);
    EXPECT_EQ(platform::DefaultRegistryFile(), c.expected);
  }
}

// ---- Sharing and failures ----------------------------------------------------------

class RegistryStoreFile : public ScratchRegistry {
 protected:
  // What the store printed while `action` ran.
  template <typename Action>
  static std::string Stderr(Action action) {
    ::testing::internal::CaptureStderr();
    // Expectations inside the action count for the test as usual, but an ASSERT leaves just the
    // action. Captures cannot be nested, so an action must not call Stderr itself.
    action();
    return ::testing::internal::GetCapturedStderr();
  }

  static void WriteFile(const std::string& file, const std::string& content) {
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // content is on disk when the function returns.
    std::ofstream(file, std::ios::binary) << content;
  }

  // Root may write to anything whatever its permissions say.
  static bool PermissionsBind(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / "probe";
    std::ofstream(probe).put('x');
    // Whether the file came into being decides, not the user's id. So the answer also holds where
    // something other than root ignores the permission bits. Call this after the folder's
    // permissions have been changed.
    const bool created = std::filesystem::exists(probe);
    std::filesystem::remove(probe);
    return !created;
  }

  // The shell answers with a non-zero status when it cannot find the tool, and the tests that need
  // it are then skipped.
  static bool HaveSqliteTool() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

  static LSTATUS WriteThreshold(RegistryStore& store, DWORD value) {
    return WriteDword(store, "threshold", value);
  }
  // Goes to the store by address, without a handle, so that a test can pick the connection that
  // does the writing.
  static LSTATUS WriteDword(RegistryStore& store, const std::string& name, DWORD value) {
    return store.WriteValue(kSettingsKey, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof(value));
  }

  // Another process (the sqlite3 tool) takes the file's exclusive lock and
  // keeps it `seconds`; returns once the lock is seen.
  void HoldLock(int seconds) {
    // The sleep keeps the pipe open, and with it the tool's transaction and lock. The "&" lets the
    // shell return at once, before the lock is taken, which is why the code below has to watch for
    // it.
    const std::string holder = "(echo 'BEGIN EXCLUSIVE;'; sleep " + std::to_string(seconds) +
                               "; echo 'ROLLBACK;') | sqlite3 -cmd '.timeout 5000' '" + File() +
                               "' >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(holder.c_str()), 0);
    // Waits of 0 make a locked file fail at once instead of holding up the watch.
    RegistryStore probe(File(), 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    Stderr([&] {
      // Runs until FindKey fails or two seconds have gone. The settings key must exist before
      // HoldLock is called, as a missing key would also end the loop.
      while (probe.FindKey(kSettingsKey) == ERROR_SUCCESS &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    // The loop may have ended for lack of time, so the probe must have a failure to show.
    ASSERT_NE(probe.LastFailure(), "") << "the lock was never seen";
  }
};

TEST_F(RegistryStoreFile, MissingFoldersAreMade) {
  // Two levels are missing, so making just the last folder would not be enough.
  const std::string file = (Folder() / "a" / "b" / "registry.sqlite").string();
  RegistryStore store(file);
  EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(RegistryStoreFile, TwoWritersAtOnceLoseNothing) {
  constexpr int kWrites = 60;
  // Each thread has its own connection and its own list of results, so the file is the one thing
  // they write in common. The results are checked after both threads have been joined.
  auto writer = [this](int id, std::vector<LSTATUS>* statuses) {
    RegistryStore store(File());  // a connection of its own
    statuses->push_back(store.CreateKey(kSettingsKey));
    for (int i = 0; i < kWrites; ++i) {
      // The writer and the turn can be read from the number: writer 2 stores 2005 under
      // "writer2-5". A value that landed under the wrong name would therefore show.
      const DWORD value = static_cast<DWORD>(id * 1000 + i);
      const std::string name = "writer" + std::to_string(id) + "-" + std::to_string(i);
      statuses->push_back(store.WriteValue(kSettingsKey, name, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&value), 4));
    }
  };
  std::vector<LSTATUS> first;
  std::vector<LSTATUS> second;
  std::thread a(writer, 1, &first);
  std::thread b(writer, 2, &second);
  a.join();
  b.join();
  for (LSTATUS status : first) EXPECT_EQ(status, ERROR_SUCCESS);
  for (LSTATUS status : second) EXPECT_EQ(status, ERROR_SUCCESS);

  // A third connection reads back what reached the file, whatever the writers' own connections
  // held.
  RegistryStore reader(File());
  for (int id : {1, 2}) {
    for (int i = 0; i < kWrites; ++i) {
      DWORD type = 0;
      std::vector<BYTE> data;
      const std::string name = "writer" + std::to_string(id) + "-" + std::to_string(i);
      ASSERT_EQ(reader.ReadValue(kSettingsKey, name, &type, &data), ERROR_SUCCESS) << name;
      // Must stop the test on a wrong size, since the copy below reads four bytes.
      ASSERT_EQ(data.size(), 4u);
      DWORD value = 0;
      std::memcpy(&value, data.data(), 4);
      EXPECT_EQ(value, static_cast<DWORD>(id * 1000 + i));
    }
  }
}

TEST_F(RegistryStoreFile, AFileThatIsNotADatabaseIsLeftUntouched) {
  const std::string content(3000, 'x');
  WriteFile(File(), content);
  RegistryStore store(File());
  // Three calls fail, but the exact comparison below allows one line of output: the problem is
  // reported the first time and not again.
  std::string printed = Stderr([&] {
    EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_READ_FAULT);
    EXPECT_EQ(WriteThreshold(store, 1), ERROR_READ_FAULT);
    EXPECT_EQ(store.FindKey(kSettingsKey), ERROR_READ_FAULT);
  });
  EXPECT_EQ(printed, "vitrascope: cannot read the registry store \"" + File() +
                         "\": file is not a database\n");
  EXPECT_EQ(ReadWhole(File()), content);
  // SQLite puts its rollback journal beside the file under this name. One found here would mean
  // that a change had been started.
  EXPECT_FALSE(std::filesystem::exists(File() + "-journal"));
}

TEST_F(RegistryStoreFile, AnotherProgramsDatabaseIsLeftUntouched) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "needs the sqlite3 tool";
  // Any table, any version or any other application id marks another program's file.
  const char* const marks[] = {
      "CREATE TABLE notes (text TEXT)",
      "PRAGMA user_version = 7",
      "PRAGMA application_id = 1234",
  };
  int files = 0;
  for (const char* mark : marks) {
    SCOPED_TRACE(mark);
    // A file of its own each: a problem is reported once per file.
    const std::string file = (Folder() / ("other" + std::to_string(++files) + ".db")).string();
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' '" + mark + "'").c_str()), 0);
    // The tool ran in the foreground, so its change is complete and this is the state the store
    // has to preserve byte for byte.
    const std::string before = ReadWhole(file);
    RegistryStore store(file);
    std::string printed = Stderr([&] {
      EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_ACCESS_DENIED);
      EXPECT_EQ(WriteThreshold(store, 1), ERROR_ACCESS_DENIED);
    });
    EXPECT_NE(printed.find(file), std::string::npos) << printed;
    EXPECT_NE(printed.find("another program"), std::string::npos) << printed;
    EXPECT_EQ(ReadWhole(file), before);
  }
}

TEST_F(RegistryStoreFile, AFolderThatCannotBeMadeFailsTheCalls) {
  // A plain file stands where a folder is needed, so the folder below it cannot be made, whoever
  // runs the test.
  WriteFile((Folder() / "plain").string(), "a file, not a folder");
  const std::string file = (Folder() / "plain" / "vitrascope" / "registry.sqlite").string();
  RegistryStore store(file);
  std::string printed = Stderr([&] {
    EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WriteThreshold(store, 1), ERROR_ACCESS_DENIED);
  });
  // The end of the line is the system's own text for the error. Again two failing calls print one
  // line.
  EXPECT_EQ(printed, "vitrascope: cannot create the folder \"" +
                         (Folder() / "plain" / "vitrascope").string() +
                         "\" of the registry store \"" + file + "\": Not a directory\n");
  EXPECT_EQ(ReadWhole((Folder() / "plain").string()), "a file, not a folder");
}

// Root passes any permission check: as root, these run as nobody.
TEST_F(RegistryStoreFile, AFolderWithoutWriteAccessFailsTheCalls) {
  if (geteuid() == 0) return RunThisTestAsNobody();
  // The folder can still be listed and entered, but no file can be made in it.
  std::filesystem::permissions(
      Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (!PermissionsBind(Folder())) GTEST_SKIP() << "permissions do not bind this user";
  RegistryStore store(File());
  std::string printed =
      Stderr([&] { EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_ACCESS_DENIED); });
  // Only the start of the line is compared; the reason that follows is left open.
  EXPECT_EQ(printed.rfind("vitrascope: cannot open the registry store \"" + File() + "\"", 0), 0u)
      << printed;
  EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(RegistryStoreFile, AReadOnlyStoreCanBeReadButNotWritten) {
  if (geteuid() == 0) return RunThisTestAsNobody();
  {
    // The scope closes this connection before the bytes are read for comparison and the
    // permissions are taken away.
    RegistryStore store(File());
    ASSERT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
    ASSERT_EQ(WriteThreshold(store, 7), ERROR_SUCCESS);
  }
  const std::string before = ReadWhole(File());
  std::filesystem::permissions(File(), std::filesystem::perms::owner_read);
  // The folder is closed to writing as well, so SQLite cannot make a journal beside the file
  // either.
  std::filesystem::permissions(
      Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (!PermissionsBind(Folder())) GTEST_SKIP() << "permissions do not bind this user";

  RegistryStore store(File());
  DWORD type = 0;
  std::vector<BYTE> data;
  // Reading needs no write access, so the value stored earlier is still found.
  EXPECT_EQ(store.ReadValue(kSettingsKey, "threshold", &type, &data), ERROR_SUCCESS);
  // Lack of permission is told apart from a lock: this is ERROR_ACCESS_DENIED, while a lock that
  // outlasts the wait gives a write ERROR_WRITE_FAULT.
  std::string printed = Stderr([&] { EXPECT_EQ(WriteThreshold(store, 8), ERROR_ACCESS_DENIED); });
  EXPECT_EQ(printed.rfind("vitrascope: cannot write the registry store \"" + File() + "\"", 0), 0u)
      << printed;
  EXPECT_EQ(ReadWhole(File()), before);
}

TEST_F(RegistryStoreFile, ALockHeldPastTheTimeoutFailsAndLaterCallsSucceed) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "needs the sqlite3 tool";
  {
    RegistryStore store(File());
    ASSERT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
  }
  // Both waits are a tenth of a second, far shorter than the two seconds for which the lock is
  // held.
  RegistryStore store(File(), 100, 100);
  // The file has been opened and read before the lock is taken, so the failure below is that of a
  // write on a working store.
  ASSERT_EQ(store.FindKey(kSettingsKey), ERROR_SUCCESS);
  // Another process holds the lock for two seconds.
  const std::string holder =
      "(echo 'BEGIN EXCLUSIVE;'; sleep 2; echo 'ROLLBACK;') | "
      "sqlite3 -cmd '.timeout 5000' '" +
      File() + "' >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(holder.c_str()), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::string printed;
  LSTATUS status = ERROR_SUCCESS;
  // The tool starts in the background, so the first writes may still succeed. The loop repeats
  // them until one meets the lock, and `printed` keeps the output of the last try alone.
  while (status == ERROR_SUCCESS && std::chrono::steady_clock::now() < deadline) {
    printed = Stderr([&] { status = WriteThreshold(store, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(status, ERROR_WRITE_FAULT) << "the lock was never seen";
  EXPECT_EQ(
      printed.rfind(
          "vitrascope: cannot write the registry store \"" + File() + "\": database is locked", 0),
      0u)
      << printed;

  // Once the lock goes, the same store works again, and waits for short locks.
  RegistryStore patient(File(), 5000);
  // This wait of up to five seconds sees the rest of the lock out. Once it returns the lock is
  // gone, so the impatient store's write just below needs no more than its 100 ms.
  EXPECT_EQ(WriteThreshold(patient, 2), ERROR_SUCCESS);
  printed = Stderr([&] { EXPECT_EQ(WriteThreshold(store, 3), ERROR_SUCCESS); });
  EXPECT_EQ(printed, "");
}

TEST_F(RegistryStoreFile, ALockIsWaitedOutOnceByReadsAndOncePerWrite) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "needs the sqlite3 tool";
  {
    RegistryStore store(File());
    ASSERT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
    ASSERT_EQ(WriteThreshold(store, 1), ERROR_SUCCESS);
  }
  // Another process holds the lock for three seconds; a store that waits
  // two gives up while it is held, and a second wait would outlast it.
  HoldLock(3);

  RegistryStore store(File(), 2000);
  DWORD type = 0;
  std::vector<BYTE> data;
  Stderr([&] {
    EXPECT_EQ(store.FindKey(kSettingsKey), ERROR_READ_FAULT);
    // Given up once: no second wait, though the lock goes within it.
    EXPECT_EQ(store.ReadValue(kSettingsKey, "threshold", &type, &data), ERROR_READ_FAULT);
  });
  // The reason can still be asked for after the second read, which failed without waiting.
  EXPECT_NE(store.LastFailure().find("database is locked"), std::string::npos)
      << store.LastFailure();
  // A write waits again, and gets through once the lock has gone.
  EXPECT_EQ(WriteThreshold(store, 2), ERROR_SUCCESS);
  // Giving up is not for good: once the write has got through, the same store reads again.
  EXPECT_EQ(store.ReadValue(kSettingsKey, "threshold", &type, &data), ERROR_SUCCESS);
}

// A save's calls land together: kept, dropped, or dropped because one of
// them failed, after which the others fail the same way.
TEST_F(RegistryStoreFile, ASaveKeepsOrDropsAllItsChangesTogether) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "needs the sqlite3 tool";
  // `end` is what EndSave answers and `stored` whether another connection then finds the changes.
  // Dropping on request is no failure, so the second case ends in ERROR_SUCCESS with nothing
  // stored.
  struct Case {
    const char* name;
    bool refuseOne;  // a trigger refuses the value "refused"
    bool keep;
    LSTATUS end;
    bool stored;
  };
  const Case cases[] = {
      {"kept", false, true, ERROR_SUCCESS, true},
      {"dropped", false, false, ERROR_SUCCESS, false},
      {"one write refused", true, true, ERROR_WRITE_FAULT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new file, so neither the trigger nor the stored values of one case reach
    // the next.
    const std::string file = (Folder() / (std::string(c.name) + ".sqlite")).string();
    {
      RegistryStore made(file);
      // The root itself, with an empty path, is found in a new store. Asking for it also sets up
      // the tables, which the trigger below needs.
      ASSERT_EQ(made.FindKey({HKEY_CURRENT_USER, ""}), ERROR_SUCCESS);
    }
    if (c.refuseOne) {
      // The trigger aborts the insert of the name "refused" and lets others pass. When "last"
      // fails too, that is therefore the store's doing and not the database's.
      const std::string trigger =
          "sqlite3 '" + file +
          "' \"CREATE TRIGGER refuse BEFORE INSERT ON registry_values WHEN NEW.name = 'refused' "
          "BEGIN SELECT RAISE(ABORT, 'no room'); END\"";
      ASSERT_EQ(std::system(trigger.c_str()), 0);
    }
    RegistryStore store(file);
    // From here to EndSave the calls form one transaction.
    ASSERT_EQ(store.BeginSave(), ERROR_SUCCESS);
    std::string printed = Stderr([&] {
      EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
      EXPECT_EQ(WriteDword(store, "first", 1), ERROR_SUCCESS);
      // In the refused case "first" succeeds, "refused" gets ERROR_WRITE_FAULT, "last" gets the
      // same, and EndSave(true) answers with it too and keeps nothing, not even "first".
      EXPECT_EQ(WriteDword(store, "refused", 2), c.refuseOne ? ERROR_WRITE_FAULT : ERROR_SUCCESS);
      EXPECT_EQ(WriteDword(store, "last", 3), c.refuseOne ? ERROR_WRITE_FAULT : ERROR_SUCCESS);
      EXPECT_EQ(store.EndSave(c.keep), c.end);
    });
    if (c.refuseOne) {
      // Three calls failed, but the cause is printed once.
      EXPECT_EQ(printed, "vitrascope: cannot write the registry store \"" + file +
                             "\": constraint failed (no room)\n");
      // The same text as printed, without the program's name in front and the line's end.
      EXPECT_EQ(store.LastFailure(),
                "cannot write the registry store \"" + file + "\": constraint failed (no room)");
    }

    // A second connection sees just what was committed, while `store` is still open.
    RegistryStore reader(file);
    DWORD type = 0;
    std::vector<BYTE> data;
    // The key was created within the save, so it disappears with the values when the save is
    // dropped.
    EXPECT_EQ(reader.FindKey(kSettingsKey), c.stored ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    for (const char* name : {"first", "refused", "last"}) {
      EXPECT_EQ(reader.ReadValue(kSettingsKey, name, &type, &data),
                c.stored ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
          << name;
    }
    // The store goes on as before the save.
    EXPECT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
    EXPECT_EQ(WriteDword(store, "first", 4), ERROR_SUCCESS);
  }
}

// Reads that gave up on a lock wait no more; a save waits for it in full,
// for the key as for the values, and a lock that outlasts it is a write's
// failure.
TEST_F(RegistryStoreFile, ASaveWaitsOutALockTheReadsGaveUpOn) {
  if (!HaveSqliteTool()) GTEST_SKIP() << "needs the sqlite3 tool";
  {
    // HoldLock watches this key, so it has to exist before the lock is taken.
    RegistryStore store(File());
    ASSERT_EQ(store.CreateKey(kSettingsKey), ERROR_SUCCESS);
  }
  HoldLock(3);
  // Reads wait 200 ms and writes five seconds. The first read gives up after about 0.2 s and the
  // second at once, which leaves nearly 2.8 s of the lock for the save to wait out, well within
  // its five.
  RegistryStore store(File(), 200, 5000);
  DWORD type = 0;
  std::vector<BYTE> data;
  Stderr([&] {
    EXPECT_EQ(store.FindKey(kSettingsKey), ERROR_READ_FAULT);
    EXPECT_EQ(store.ReadValue(kSettingsKey, "threshold", &type, &data), ERROR_READ_FAULT);
  });
  const auto start = std::chrono::steady_clock::now();
  std::string printed = Stderr([&] {
    ASSERT_EQ(store.BeginSave(), ERROR_SUCCESS);
    // The save already has the lock here, so the reads that gave up before do not make this one
    // fail.
    EXPECT_EQ(store.FindKey(kSettingsKey), ERROR_SUCCESS);
    EXPECT_EQ(WriteThreshold(store, 9), ERROR_SUCCESS);
    EXPECT_EQ(store.EndSave(true), ERROR_SUCCESS);
  });
  EXPECT_EQ(printed, "");
  // A save that took at least two seconds must have waited for the lock; without one it would be
  // over almost at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
      << "the lock was gone before the save began";
  ASSERT_EQ(RegistryStore(File()).ReadValue(kSettingsKey, "threshold", &type, &data),
            ERROR_SUCCESS);
  // The number 9 as a little-endian DWORD has its lowest byte first.
  EXPECT_EQ(data, (std::vector<BYTE>{9, 0, 0, 0}));

  HoldLock(3);
  // Half a second is too short for a lock of three, so BeginSave itself fails. It reports a
  // write's failure although nothing has been written yet.
  RegistryStore hurried(File(), 200, 500);
  printed = Stderr([&] { EXPECT_EQ(hurried.BeginSave(), ERROR_WRITE_FAULT); });
  EXPECT_EQ(printed,
            "vitrascope: cannot write the registry store \"" + File() + "\": database is locked\n");
  // Nothing is left open by a save that could not begin.
  EXPECT_EQ(hurried.EndSave(true), ERROR_SUCCESS);
}

}  // namespace
