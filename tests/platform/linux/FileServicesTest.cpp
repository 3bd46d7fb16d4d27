// The file services on Linux: the two directories as Win32 hands them out,
// and CopyFileA, which must replace its target in one step and leave nothing
// behind when it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tests/InstallFolders.h"
#include "tests/AsNobody.h"
#include "platform/Win32.h"

namespace {

namespace fs = std::filesystem;

class FileServicesTest : public ::testing::Test {
 protected:
  fs::path Folder() const { return folders_.Root(); }
  fs::path In(const char* name) const { return folders_.Root() / name; }
  static BOOL Copy(const fs::path& from, const fs::path& to, BOOL failIfExists = FALSE) {
    return CopyFileA(from.c_str(), to.c_str(), failIfExists);
  }
  static std::string Text(const fs::path& file) {
    return InstallFolders::Read(file).value_or("<none>");
  }
  static void Write(const fs::path& file, const std::string& text) {
    InstallFolders::Write(file, text);
  }

  InstallFolders folders_;
};

// ---- Directories -------------------------------------------------------------

TEST_F(FileServicesTest, SystemDirectoryIsTheChosenOneAndIsCreated) {
  const fs::path chosen = In("a/b/system");
  setenv(platform::kSystemDirectoryVariable, (chosen.string() + "/").c_str(), 1);
  char buffer[MAX_PATH] = "";
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_STREQ(buffer, chosen.c_str());  // without the trailing slash
  EXPECT_EQ(length, std::strlen(buffer));
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_EQ(fs::status(chosen).permissions(), fs::perms::owner_all);
}

TEST_F(FileServicesTest, SystemDirectoryFollowsTheDataHome) {
  struct Case {
    const char* dataHome;  // null: unset
    const char* expected;  // below the test's folder
  };
  const Case cases[] = {
      {"data", "home/.local/share/vitrascope"},  // a relative one does not count
      {nullptr, "home/.local/share/vitrascope"},
      {"", "home/.local/share/vitrascope"},
  };
  unsetenv(platform::kSystemDirectoryVariable);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome != nullptr ? oldHome : "";
  setenv("HOME", In("home").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataHome != nullptr ? c.dataHome : "(unset)");
    if (c.dataHome != nullptr) {
      setenv("XDG_DATA_HOME", c.dataHome, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    char buffer[MAX_PATH] = "";
    GetSystemDirectoryA(buffer, MAX_PATH);
    EXPECT_EQ(std::string(buffer), In(c.expected).string());
    EXPECT_TRUE(fs::is_directory(buffer));
  }
  setenv("XDG_DATA_HOME", In("data").c_str(), 1);
  char buffer[MAX_PATH] = "";
  GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer), In("data/vitrascope").string());
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FileServicesTest, CurrentDirectoryIsTheProcesses) {
  char buffer[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
  EXPECT_EQ(std::string(buffer), fs::current_path().string());
  EXPECT_EQ(length, std::strlen(buffer));
}

// Linux paths can be longer than MAX_PATH: the call then tells the size it
// needs, as Win32 does, and leaves the buffer alone.
TEST_F(FileServicesTest, TooSmallBufferGetsTheNeededSize) {
  fs::path deep = fs::current_path();
  while (deep.string().size() <= 300) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  fs::current_path(deep);
  char buffer[MAX_PATH] = "untouched";
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), deep.string().size() + 1);
  EXPECT_STREQ(buffer, "untouched");
  std::string large(deep.string().size() + 1, '\0');
  EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(large.size()), large.data()),
            deep.string().size());
  EXPECT_STREQ(large.c_str(), deep.c_str());

  setenv(platform::kSystemDirectoryVariable, deep.c_str(), 1);
  EXPECT_EQ(GetSystemDirectoryA(buffer, MAX_PATH), deep.string().size() + 1);
  EXPECT_STREQ(buffer, "untouched");
}

// The running program's path; one too long for the buffer is cut to fit
// and answered with the buffer's size, as Win32 does, so that a caller can
// tell.
TEST_F(FileServicesTest, ModuleFileIsTheRunningProgramsCutToFit) {
  const std::string own = fs::read_symlink("/proc/self/exe").string();
  char buffer[MAX_PATH] = "";
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, MAX_PATH), own.size());
  EXPECT_EQ(std::string(buffer), own);

  char small[8] = "";
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small), own.substr(0, sizeof small - 1));
}

// '\' stands for '/' in CopyFileA's paths, so a directory named with one
// would be misread: it is not handed out.
TEST_F(FileServicesTest, DirectoryWithABackslashIsNotHandedOut) {
  const fs::path odd = In("odd\\name");
  fs::create_directory(odd);
  fs::current_path(odd);
  char buffer[MAX_PATH] = "untouched";
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), 0u);
  setenv(platform::kSystemDirectoryVariable, odd.c_str(), 1);
  EXPECT_EQ(GetSystemDirectoryA(buffer, MAX_PATH), 0u);
  EXPECT_STREQ(buffer, "untouched");
}

// ---- CopyFileA ---------------------------------------------------------------

TEST_F(FileServicesTest, CopyCreatesTheTargetWithTheSourcesBitsAndTime) {
  Write(In("source"), "saver");
  fs::permissions(In("source"), fs::perms(0751));
  const auto modified = fs::last_write_time(In("source")) - std::chrono::hours(30);
  fs::last_write_time(In("source"), modified);
  ASSERT_TRUE(Copy(In("source"), In("target")));
  EXPECT_EQ(Text(In("target")), "saver");
  EXPECT_EQ(fs::status(In("target")).permissions(), fs::perms(0751));
  EXPECT_EQ(fs::last_write_time(In("target")), modified);
}

// As for any file the process makes, the mask takes bits away.
TEST_F(FileServicesTest, CopyKeepsTheSourcesBitsWithinTheUmask) {
  struct Case {
    mode_t umask;
    fs::perms source;
    fs::perms target;
  };
  const Case cases[] = {
      {077, fs::perms(0755), fs::perms(0700)},
      {022, fs::perms(0666), fs::perms(0644)},
      {027, fs::perms(0751), fs::perms(0750)},
      {0, fs::perms(0604), fs::perms(0604)},
  };
  Write(In("source"), "saver");
  const mode_t saved = umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    umask(c.umask);
    fs::permissions(In("source"), c.source);
    EXPECT_TRUE(Copy(In("source"), In("target")));
    EXPECT_EQ(fs::status(In("target")).permissions(), c.target);
  }
  umask(saved);
}

// A second name for the old target keeps the old data: the new file took the
// target's name in one step instead of being written into the old one.
TEST_F(FileServicesTest, CopyReplacesAnExistingTargetAsAWhole) {
  Write(In("source"), "new saver");
  Write(In("target"), "old saver, longer than the new");
  fs::create_hard_link(In("target"), In("old"));
  ASSERT_TRUE(Copy(In("source"), In("target")));
  EXPECT_EQ(Text(In("target")), "new saver");
  EXPECT_EQ(Text(In("old")), "old saver, longer than the new");
  EXPECT_EQ(InstallFolders::Entries(Folder()),
            (std::set<std::string>{"current", "old", "source", "target"}));
}

TEST_F(FileServicesTest, CopyReplacesALinkInsteadOfWritingThroughIt) {
  Write(In("source"), "new saver");
  Write(In("elsewhere"), "someone's file");
  fs::create_symlink(In("elsewhere"), In("target"));
  ASSERT_TRUE(Copy(In("source"), In("target")));
  EXPECT_FALSE(fs::is_symlink(In("target")));
  EXPECT_EQ(Text(In("target")), "new saver");
  EXPECT_EQ(Text(In("elsewhere")), "someone's file");
}

TEST_F(FileServicesTest, BackslashesSeparateFolders) {
  fs::create_directory(In("in"));
  Write(In("in/source"), "saver");
  const std::string from = Folder().string() + "\\in\\source";
  const std::string to = Folder().string() + "\\target";
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
  EXPECT_EQ(Text(In("target")), "saver");
}

TEST_F(FileServicesTest, FailIfExistsRefusesAnyEntryAtTheTarget) {
  Write(In("source"), "new saver");
  ASSERT_TRUE(Copy(In("source"), In("fresh"), TRUE));
  EXPECT_EQ(Text(In("fresh")), "new saver");

  Write(In("taken"), "old saver");
  EXPECT_FALSE(Copy(In("source"), In("taken"), TRUE));
  EXPECT_EQ(Text(In("taken")), "old saver");

  fs::create_symlink(In("nowhere"), In("dangling"));
  EXPECT_FALSE(Copy(In("source"), In("dangling"), TRUE));
  EXPECT_TRUE(fs::is_symlink(In("dangling")));
  EXPECT_FALSE(fs::exists(In("nowhere")));
  EXPECT_EQ(InstallFolders::Entries(Folder()),
            (std::set<std::string>{"current", "dangling", "fresh", "source", "taken"}));
}

// Every way a copy can fail: FALSE, the target as it was, and no file of the
// copy's own left in the target's folder.
TEST_F(FileServicesTest, FailedCopyLeavesNothingBehind) {
  Write(In("source"), "new saver");
  Write(In("blocker"), "a file where a folder should be");
  fs::create_directories(In("occupied/by"));
  Write(In("occupied/by/something"), "x");
  ASSERT_EQ(mkfifo(In("fifo").c_str(), 0644), 0);
  struct Case {
    const char* name;
    fs::path source;
    fs::path target;
  };
  const Case cases[] = {
      {"missing source", In("missing"), In("target")},
      {"source is a folder", In("current"), In("target")},
      // Opening a FIFO for reading waits for a writer, and reading it for
      // its end: neither may hold the copy.
      {"source is a FIFO", In("fifo"), In("target")},
      {"source is a device", "/dev/zero", In("target")},
      // /proc files claim a length of 0 and then give more: a source that
      // changes while it is read.
      {"source changes while read", "/proc/self/status", In("target")},
      {"target folder blocked by a file", In("source"), In("blocker/target")},
      {"target folder missing", In("source"), In("absent/target")},
      // The data is all written before the rename fails.
      {"target is a folder in use", In("source"), In("occupied")},
      {"target ends in a slash", In("source"), Folder().string() + "/"},
  };
  const std::set<std::string> before = InstallFolders::Entries(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Copy(c.source, c.target));
    EXPECT_EQ(InstallFolders::Entries(Folder()), before);
    EXPECT_EQ(InstallFolders::Entries(In("occupied")), std::set<std::string>{"by"});
  }
  EXPECT_FALSE(CopyFileA(nullptr, In("target").c_str(), FALSE));
  EXPECT_FALSE(CopyFileA(In("source").c_str(), nullptr, FALSE));
}

// Root writes into any folder whatever its bits say, so the case only shows
// anything for an ordinary user: root runs it as nobody.
TEST_F(FileServicesTest, UnwritableTargetFolderLeavesNothingBehind) {
  if (geteuid() == 0) return RunThisTestAsNobody();
  Write(In("source"), "new saver");
  fs::create_directory(In("locked"));
  Write(In("locked/target"), "old saver");
  fs::permissions(In("locked"), fs::perms(0555));
  Write(In("locked/probe"), "");
  if (fs::exists(In("locked/probe"))) {
    fs::permissions(In("locked"), fs::perms::owner_all);
    GTEST_SKIP() << "permission bits do not bind this user (root)";
  }
  EXPECT_FALSE(Copy(In("source"), In("locked/target")));
  EXPECT_EQ(InstallFolders::Entries(In("locked")), std::set<std::string>{"target"});
  EXPECT_EQ(Text(In("locked/target")), "old saver");
  fs::permissions(In("locked"), fs::perms::owner_all);
}

}  // namespace
