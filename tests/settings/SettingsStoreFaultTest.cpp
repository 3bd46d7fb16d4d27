// The settings store under faults that real desktops see: a process killed
// in the middle of saving, several processes saving and loading at once, a
// file system that is full, a store or folder that may not be changed. The
// user's settings must never be lost or half-written, and a store that
// cannot be used must be left as it is, with one clear line on stderr.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/Win32.h"
#include "platform/linux/DialogModel.h"
#include "platform/linux/Registry.h"
#include "platform/offscreen/Offscreen.h"
#include "resources/ResourceIds.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/FaultChild.h"
#include "tests/ScratchRegistry.h"

namespace {

using Values = std::array<int32_t, 4>;  // threshold, numEffect, nbCycles, isFull

Values Of(const Settings& s) { return {s.threshold, s.numEffect, s.nbCycles, s.isFull}; }
Settings With(const Values& v) { return {v[0], v[1], v[2], v[3]}; }
std::string Text(const Values& v) {
  return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
         std::to_string(v[3]);
}

class SettingsStoreFault : public ScratchRegistry {
 protected:
  void TearDown() override {
    for (const std::string& path : immutable_) {
      std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
    }
    ScratchRegistry::TearDown();
  }

  // Stores `values` as a user's OK would, then lets go of the file so that
  // children can be forked.
  static void Save(const Values& values) {
    LoadSettings();
    g_settings = With(values);
    SaveSettings();
    platform::ResetRegistry();
  }

  // What a fresh start of the program loads, and what it printed.
  static Values Load(std::string* printed = nullptr) {
    platform::ResetRegistry();
    g_settings = {-9, -9, -9, -9};
    ::testing::internal::CaptureStderr();
    LoadSettings();
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (printed != nullptr) *printed = err;
    platform::ResetRegistry();
    return Of(g_settings);
  }

  static std::string Sqlite(const std::string& file, const std::string& sql) {
    const std::string command = "sqlite3 '" + file + "' '" + sql + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }

  // Makes `path` unchangeable even for root (chattr +i), or by permissions
  // for anyone else; false when neither works here.
  bool MakeUnchangeable(const std::string& path) {
    if (geteuid() != 0) {
      std::filesystem::permissions(path,
                                   std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
      return true;
    }
    if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) return false;
    immutable_.push_back(path);
    return true;
  }

  static std::string Hash(const std::string& file) { return ReadWhole(file); }

  // A trigger that refuses every write of the value `name`, as a disk that
  // fills up in the middle of a save would refuse it.
  void RefuseValue(const std::string& file, const std::string& name) {
    const std::string sql = (Folder() / "refuse.sql").string();
    std::ofstream(sql) << "CREATE TRIGGER refuse_insert BEFORE INSERT ON registry_values "
                          "WHEN NEW.name = '"
                       << name
                       << "' BEGIN SELECT RAISE(ABORT, 'no room'); END;\n"
                          "CREATE TRIGGER refuse_update BEFORE UPDATE ON registry_values "
                          "WHEN NEW.name = '"
                       << name << "' BEGIN SELECT RAISE(ABORT, 'no room'); END;\n";
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' <'" + sql + "'").c_str()), 0);
  }

 private:
  std::vector<std::string> immutable_;
};

// The state a kill can leave: the values before, or one whole save of the
// child's (save i stores i four times); never part of a save.
bool IsOneWholeSave(const Values& found, const Values& before, int32_t first) {
  if (found == before) return true;
  return found[0] >= first && found == Values{found[0], found[0], found[0], found[0]};
}

TEST_F(SettingsStoreFault, AKillWhileSavingLeavesEveryValueOldOrNew) {
  constexpr int kKills = 30;
  Values stored{1000000, 1000000, 1000000, 1000000};
  Save(stored);
  std::mt19937 random(4711);
  std::uniform_int_distribution<int> delayMs(3, 80);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill + 1) + ", before: " + Text(stored));
    int32_t first = stored[0] + 1;
    for (int32_t v : stored) first = std::max(first, v + 1);
    FaultChild saver([first] {
      LoadSettings();
      for (int32_t i = first;; ++i) {
        g_settings = {i, i, i, i};
        SaveSettings();
      }
    });
    ASSERT_TRUE(saver.Started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    saver.Kill(SIGKILL);
    const ChildEnd end = saver.Wait();
    ASSERT_TRUE(end.signalled && end.signal == SIGKILL) << end.Describe() << "\n" << end.err;
    EXPECT_EQ(end.err, "");

    std::string printed;
    const Values found = Load(&printed);
    EXPECT_EQ(printed, "") << "the store does not open cleanly after the kill";
    EXPECT_TRUE(IsOneWholeSave(found, stored, first)) << "found: " << Text(found);
    EXPECT_EQ(Sqlite(File(), "PRAGMA integrity_check"), "ok\n");
    stored = found;
  }
  RecordProperty("kills", kKills);
  std::printf("%d kills while saving; last values %s\n", kKills, Text(stored).c_str());
}

TEST_F(SettingsStoreFault, ProcessesSavingAndLoadingAtOnceLoseNoValue) {
  constexpr int kSaves = 120;
  constexpr int kLoads = 300;
  constexpr int32_t kFirst = 100000;
  constexpr int32_t kSecond = 200000;
  Save({7, 7, 7, 7});
  auto saver = [](int32_t base) {
    return [base] {
      LoadSettings();
      for (int32_t i = 0; i < kSaves; ++i) {
        g_settings = {base + i, base + i, base + i, base + i};
        SaveSettings();
      }
    };
  };
  // A start while the others save must load what one of them stored, never
  // a default that stands in for a value it could not read.
  auto loader = [] {
    for (int i = 0; i < kLoads; ++i) {
      LoadSettings();
      for (int32_t v : Of(g_settings)) {
        const bool saved = v == 7 || (v >= kFirst && v < kFirst + kSaves) ||
                           (v >= kSecond && v < kSecond + kSaves);
        if (!saved) {
          std::fprintf(stderr, "load %d gave %d, never saved\n", i, v);
          std::exit(3);
        }
      }
    }
  };
  FaultChild first(saver(kFirst));
  FaultChild second(saver(kSecond));
  FaultChild starts(loader);
  for (FaultChild* child : {&first, &second, &starts}) {
    const ChildEnd end = child->Wait();
    EXPECT_TRUE(end.Clean()) << end.Describe();
    EXPECT_EQ(end.err, "");
  }
  std::string printed;
  const Values found = Load(&printed);
  EXPECT_EQ(printed, "");
  for (int32_t v : found) {
    EXPECT_TRUE(v == kFirst + kSaves - 1 || v == kSecond + kSaves - 1)
        << "the last save of one of them must stand: " << Text(found);
  }
}

// Whichever of the four values cannot be written, the save stores none.
TEST_F(SettingsStoreFault, ASaveRefusedPartWayChangesNoValue) {
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs the sqlite3 tool";
  for (const std::string refused : {"threshold", "nbCycles", "isFull"}) {
    SCOPED_TRACE(refused);
    // A file each: the same problem is reported once per file.
    const std::string file = (Folder() / (refused + ".sqlite")).string();
    UseStore(file);
    Save({42, 3, 777, 1});
    RefuseValue(file, refused);
    LoadSettings();
    g_settings = {55, 4, 999, 0};
    std::string failure;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings(&failure));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure,
              "cannot write the registry store \"" + file + "\": constraint failed (no room)");
    EXPECT_EQ(printed, "vitrascope: " + failure + "\n");
    EXPECT_EQ(Load(), (Values{42, 3, 777, 1}));
  }
}

// A start that gave up on a lock and a save while the lock is still held:
// the save waits, finds (or makes) the key and stores the values.
TEST_F(SettingsStoreFault, ASaveAfterAStartThatGaveUpWaitsOutTheLock) {
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs the sqlite3 tool";
  Save({42, 3, 777, 1});
  const ChildEnd end = RunInChild([this] {
    // Held for three seconds: the start's one-second wait ends long before.
    const std::string holder = "(echo 'BEGIN EXCLUSIVE;'; sleep 3; echo 'ROLLBACK;') | sqlite3 '" +
                               File() + "' >/dev/null 2>&1 &";
    if (std::system(holder.c_str()) != 0) std::fprintf(stderr, "no holder\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    LoadSettings();
    if (Of(g_settings) != Values{20, 0, 5000, 0})
      std::fprintf(stderr, "the start read the store\n");
    g_settings = {55, 4, 999, 0};
    std::string failure;
    if (!SaveSettings(&failure)) std::fprintf(stderr, "not saved: %s\n", failure.c_str());
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  EXPECT_EQ(end.err,
            "vitrascope: cannot read the registry store \"" + File() + "\": database is locked\n");
  EXPECT_EQ(Load(), (Values{55, 4, 999, 0}));
}

// RLIMIT_FSIZE stands for a full disk: no file may grow past 4 KiB, so the
// journal cannot be written and nothing of the store may change.
void LimitFileSizes() {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(SettingsStoreFault, AFullDiskKeepsTheStoredSettingsAndSaysSo) {
  Save({33, 4, 1234, 1});
  const std::string before = Hash(File());
  ASSERT_GT(before.size(), 4096u);
  const ChildEnd end = RunInChild([] {
    LimitFileSizes();
    LoadSettings();
    const Values loaded = Of(g_settings);
    if (loaded != Values{33, 4, 1234, 1}) std::fprintf(stderr, "loaded %s\n", Text(loaded).c_str());
    g_settings = {1, 2, 3, 0};
    SaveSettings();
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  EXPECT_EQ(end.err.rfind("vitrascope: cannot write the registry store \"" + File() + "\": ", 0),
            0u)
      << end.err;
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  EXPECT_EQ(Hash(File()), before) << "the store changed";
  EXPECT_FALSE(std::filesystem::exists(File() + "-journal") &&
               std::filesystem::file_size(File() + "-journal") > 0)
      << "a journal was left behind";

  // Once there is room again, the next start has everything.
  std::string printed;
  EXPECT_EQ(Load(&printed), (Values{33, 4, 1234, 1}));
  EXPECT_EQ(printed, "");
}

TEST_F(SettingsStoreFault, OkOnAFullDiskSaysSoInABoxAndKeepsTheStoredSettings) {
  Save({33, 4, 1234, 1});
  const std::string before = Hash(File());
  const ChildEnd end = RunInChild([] {
    LimitFileSizes();
    platform::offscreen::Reset();
    platform::offscreen::SetDialogScript([](platform::DialogModel& dialog) {
      platform::TypeEditText(dialog, IDC_THRESHOLD, "44");
      platform::ClickButton(dialog, IDOK);
    });
    char commandLine[] = "/c";
    if (const int code = WinMain(nullptr, nullptr, commandLine, SW_SHOW); code != 1) {
      std::fprintf(stderr, "exit code %d\n", code);
    }
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  // The offscreen backend prints each box it shows; SQLite's reason varies.
  const std::string box =
      "[message box] VITRASCOPE: The settings were not saved: cannot write "
      "the registry store \"" +
      File() + "\": ";
  EXPECT_NE(end.err.find(box), std::string::npos) << end.err;
  EXPECT_EQ(end.err.find("exit code"), std::string::npos) << end.err;
  EXPECT_EQ(Hash(File()), before) << "the store changed";
  EXPECT_EQ(Load(), (Values{33, 4, 1234, 1}));
}

TEST_F(SettingsStoreFault, AFirstStartOnAFullDiskUsesTheDefaultsAndLeavesNoBrokenStore) {
  const ChildEnd end = RunInChild([] {
    LimitFileSizes();
    LoadSettings();
    const Values loaded = Of(g_settings);
    if (loaded != Values{20, 0, 5000, 0}) std::fprintf(stderr, "loaded %s\n", Text(loaded).c_str());
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  EXPECT_EQ(end.err.rfind("vitrascope: cannot write the registry store \"" + File() + "\": ", 0),
            0u)
      << end.err;
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;

  // Whatever the failed start left, the next one must be able to use it.
  std::string printed;
  EXPECT_EQ(Load(&printed), (Values{20, 0, 5000, 0}));
  EXPECT_EQ(printed, "");
  Save({21, 1, 4999, 1});
  EXPECT_EQ(Load(), (Values{21, 1, 4999, 1}));
}

TEST_F(SettingsStoreFault, AStoreThatMayNotBeChangedIsReadAndLeftAlone) {
  Save({42, 7, 77, 1});
  const std::string before = Hash(File());
  if (!MakeUnchangeable(File())) GTEST_SKIP() << "chattr +i does not work here (root needs it)";
  const ChildEnd end = RunInChild([] {
    LoadSettings();
    const Values loaded = Of(g_settings);
    if (loaded != Values{42, 7, 77, 1}) std::fprintf(stderr, "loaded %s\n", Text(loaded).c_str());
    g_settings = {1, 2, 3, 0};
    SaveSettings();
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  EXPECT_EQ(end.err.rfind("vitrascope: cannot write the registry store \"" + File() + "\": ", 0),
            0u)
      << end.err;
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  EXPECT_EQ(Hash(File()), before);
}

TEST_F(SettingsStoreFault, AFolderThatMayNotBeChangedGivesTheDefaultsAndNoStore) {
  if (!MakeUnchangeable(Folder().string())) {
    GTEST_SKIP() << "chattr +i does not work here (root needs it)";
  }
  const ChildEnd end = RunInChild([] {
    LoadSettings();
    const Values loaded = Of(g_settings);
    if (loaded != Values{20, 0, 5000, 0}) std::fprintf(stderr, "loaded %s\n", Text(loaded).c_str());
    SaveSettings();
  });
  EXPECT_TRUE(end.Clean()) << end.Describe();
  EXPECT_EQ(end.err.rfind("vitrascope: cannot open the registry store \"" + File() + "\": ", 0), 0u)
      << end.err;
  EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
