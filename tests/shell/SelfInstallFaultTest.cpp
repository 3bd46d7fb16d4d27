// The self-install copy when its target or source misbehaves: a target that
// is a symbolic link, a system directory or target that may not be changed,
// a full disk, a copy killed on its way, and a source that is cut short,
// removed or replaced while it is being copied. Whatever happens, the
// system directory holds the old copy or a whole new one, never a partial
// file, and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/SelfInstall.h"
#include "tests/FaultChild.h"
#include "tests/InstallFolders.h"

namespace {

namespace fs = std::filesystem;

class SelfInstallFault : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& path : immutable_) {
      std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
    }
  }

  fs::path Target() const { return folders_.System() / "vitrascope.scr"; }
  fs::path Source() const { return folders_.Current() / "vitrascope.scr"; }

  // Makes `path` unchangeable even for root (chattr +i), or by permissions
  // for anyone else; false when neither works here.
  bool MakeUnchangeable(const fs::path& path) {
    if (geteuid() != 0) {
      fs::permissions(path,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      return true;
    }
    if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0) return false;
    immutable_.push_back(path.string());
    return true;
  }

  InstallFolders folders_;

 private:
  std::vector<std::string> immutable_;
};

TEST_F(SelfInstallFault, ATargetThatIsALinkIsReplacedNeverWrittenThrough) {
  fs::create_directories(folders_.System());
  const fs::path elsewhere = folders_.Root() / "elsewhere";
  fs::create_directory(elsewhere);
  InstallFolders::Write(elsewhere / "precious", "not the saver");
  struct Case {
    const char* name;
    fs::path pointsTo;
  };
  const Case cases[] = {
      {"a link to a file elsewhere", elsewhere / "precious"},
      {"a dangling link", elsewhere / "missing"},
      {"a link to a folder", elsewhere},
      {"a link to itself", Target()},
  };
  folders_.PutSaver("the new saver");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Target());
    fs::create_symlink(c.pointsTo, Target());
    CopySaverIntoSystemDirectory();
    EXPECT_FALSE(fs::is_symlink(Target()));
    EXPECT_EQ(folders_.InstalledSaver(), "the new saver");
    EXPECT_EQ(InstallFolders::Read(elsewhere / "precious"), "not the saver");
    EXPECT_EQ(InstallFolders::Entries(elsewhere), std::set<std::string>{"precious"});
    EXPECT_EQ(InstallFolders::Entries(folders_.System()), std::set<std::string>{"vitrascope.scr"});
  }
}

TEST_F(SelfInstallFault, ASystemDirectoryThatMayNotBeChangedKeepsTheOldCopy) {
  fs::create_directories(folders_.System());
  InstallFolders::Write(Target(), "the old saver");
  folders_.PutSaver("the new saver");
  if (!MakeUnchangeable(folders_.System()))
    GTEST_SKIP() << "chattr +i does not work here (root needs it)";
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), "the old saver");
  EXPECT_EQ(InstallFolders::Entries(folders_.System()), std::set<std::string>{"vitrascope.scr"});
}

TEST_F(SelfInstallFault, ATargetThatMayNotBeChangedStaysAndNothingIsLeftBeside) {
  fs::create_directories(folders_.System());
  InstallFolders::Write(Target(), "the old saver");
  folders_.PutSaver("the new saver");
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can mark a file immutable; permissions cover the rest";
  if (!MakeUnchangeable(Target())) GTEST_SKIP() << "chattr +i does not work here";
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), "the old saver");
  EXPECT_EQ(InstallFolders::Entries(folders_.System()), std::set<std::string>{"vitrascope.scr"});
}

TEST_F(SelfInstallFault, AFullDiskLeavesNoPartialCopy) {
  fs::create_directories(folders_.System());
  InstallFolders::Write(Target(), "the old saver");
  folders_.PutSaver(std::string(256 * 1024, 's'));
  const ChildEnd end = RunInChild([] {
    // No file may grow past 4 KiB: the copy's data cannot all be written.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    CopySaverIntoSystemDirectory();
  });
  EXPECT_TRUE(end.Clean()) << end.Describe() << "\n" << end.err;
  EXPECT_EQ(folders_.InstalledSaver(), "the old saver");
  EXPECT_EQ(InstallFolders::Entries(folders_.System()), std::set<std::string>{"vitrascope.scr"});
}

// A copy killed on its way leaves its temporary file beside the target; the
// next copy removes it, but not the file of a copy still under way.
TEST_F(SelfInstallFault, WhatAKilledCopyLeftIsRemovedByTheNextCopy) {
  fs::create_directories(folders_.System());
  folders_.PutSaver(std::string(64 * 1024 * 1024, 's'));
  FaultChild copy([] { CopySaverIntoSystemDirectory(); });
  ASSERT_TRUE(copy.Started());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool caught = false;
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& entry : InstallFolders::Entries(folders_.System())) {
      caught = caught || entry.rfind(".vitrascope-copy.", 0) == 0;
    }
  }
  copy.Kill(SIGKILL);
  copy.Wait();
  ASSERT_TRUE(caught) << "the copy was never seen on its way";
  ASSERT_FALSE(fs::exists(Target())) << "the copy ended before the kill";
  ASSERT_EQ(InstallFolders::Entries(folders_.System()).size(), 1u);

  // Another copy holds its own temporary file meanwhile.
  const fs::path inUse = folders_.System() / ".vitrascope-copy.inUse";
  InstallFolders::Write(inUse, "a copy under way");
  const int held = open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  folders_.PutSaver("the new saver");
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), "the new saver");
  EXPECT_EQ(InstallFolders::Entries(folders_.System()),
            (std::set<std::string>{"vitrascope.scr", ".vitrascope-copy.inUse"}));
  close(held);
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(InstallFolders::Entries(folders_.System()), std::set<std::string>{"vitrascope.scr"});
}

// The source changes at a random moment while it is copied; the copy must
// be the old one or a whole version of the source.
TEST_F(SelfInstallFault, ASourceThatChangesOrVanishesDuringTheCopyLeavesNoPartialFile) {
  constexpr int kTrialsPerChange = 12;
  const std::string original(6 * 1024 * 1024, 'o');
  const std::string replacement(2 * 1024 * 1024, 'r');
  fs::create_directories(folders_.System());
  struct Change {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  const Change changes[] = {
      {"cut short", [](const fs::path& source) { fs::resize_file(source, 1024 * 1024); }},
      {"removed", [](const fs::path& source) { fs::remove(source); }},
      {"replaced",
       [&](const fs::path& source) {
         const fs::path fresh = source.string() + ".fresh";
         InstallFolders::Write(fresh, replacement);
         fs::rename(fresh, source);
       }},
  };
  std::mt19937 random(4711);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  int trials = 0;
  std::map<std::string, int> outcomes;
  for (const Change& change : changes) {
    for (int trial = 0; trial < kTrialsPerChange; ++trial) {
      SCOPED_TRACE(std::string(change.name) + ", trial " + std::to_string(trial));
      InstallFolders::Write(Target(), "the old saver");
      folders_.PutSaver(original);
      const int delay = delayUs(random);
      std::thread changer([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        change.apply(Source());
      });
      CopySaverIntoSystemDirectory();
      changer.join();
      const std::optional<std::string> installed = folders_.InstalledSaver();
      ASSERT_TRUE(installed.has_value());
      const std::string& got = *installed;
      const bool whole = got == "the old saver" || got == original || got == replacement ||
                         got == std::string(1024 * 1024, 'o');
      EXPECT_TRUE(whole) << "a partial copy of " << got.size() << " bytes";
      EXPECT_EQ(InstallFolders::Entries(folders_.System()),
                std::set<std::string>{"vitrascope.scr"});
      ++outcomes[got == "the old saver" ? "none" : got == original ? "whole" : "changed"];
      ++trials;
    }
  }
  RecordProperty("source_changes", trials);
  std::printf(
      "%d changes of the source at random moments: %d refused, %d copies of the whole "
      "first version, %d of the version after the change\n",
      trials, outcomes["none"], outcomes["whole"], outcomes["changed"]);
}

}  // namespace
