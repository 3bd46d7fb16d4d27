// The copy of the running program's own file into the system directory as
// vitrascope.scr, made with MAX_PATH buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/InstallFolders.h"
#include "shell/SelfInstall.h"

namespace {

namespace fs = std::filesystem;

// "\vitrascope.scr" and the terminating zero.
constexpr size_t kNameAndZero = 16;
constexpr size_t kLongestDirectory = 260 - kNameAndZero;

class SelfInstallTest : public ::testing::Test {
 protected:
  // A folder below the test's own whose path is exactly `length` long.
  fs::path FolderOfLength(size_t length, const char* tag) const {
    std::string path = (folders_.Root() / tag).string();
    // Parts of at most 100 characters: a file name has a limit of its own.
    while (path.size() < length) {
      path += '/';
      path += std::string(std::min<size_t>(100, length - path.size()), 'x');
    }
    fs::create_directories(path);
    return path;
  }

  InstallFolders folders_;
};

TEST_F(SelfInstallTest, CopiesTheSaverAndReplacesAnEarlierCopy) {
  folders_.PutSaver("saver, first build");
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), "saver, first build");

  folders_.PutSaver("saver, second build");
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), "saver, second build");
}

// Another file under the saver's name in the current directory (planted
// there, or left from elsewhere) is never installed: the program is.
TEST_F(SelfInstallTest, APlantedFileHereIsNeverCopiedTheProgramItselfIs) {
  const std::string planted(42, 'p');
  InstallFolders::Write(folders_.Current() / "vitrascope.scr", planted);
  CopySaverIntoSystemDirectory();
  const std::optional<std::string> installed = folders_.InstalledSaver();
  ASSERT_TRUE(installed.has_value());
  EXPECT_NE(*installed, planted);
  EXPECT_EQ(*installed, InstallFolders::Read(fs::read_symlink("/proc/self/exe")));
}

TEST_F(SelfInstallTest, WithoutItsOwnFileNothingIsCopied) {
  InstallFolders::Write(folders_.Current() / "vitrascope.scr", "planted");
  setenv(platform::kModuleFileVariable, (folders_.Root() / "gone.scr").c_str(), 1);
  CopySaverIntoSystemDirectory();
  EXPECT_EQ(folders_.InstalledSaver(), std::nullopt);
  EXPECT_TRUE(fs::is_empty(folders_.System()));
}

// A directory and the file's name must fit into MAX_PATH together, and so
// must the program's own path (here a saver in the current folder); when
// they do not, the copy is skipped rather than written past the buffer or
// made from a cut name.
TEST_F(SelfInstallTest, CopiesOnlyWhenBothPathsFitTheBuffer) {
  struct Case {
    size_t systemLength;   // 0: the fixture's own system folder
    size_t currentLength;  // 0: the fixture's own current folder, the saver's
    bool copied;
  };
  const Case cases[] = {
      {kLongestDirectory, 0, true},
      {kLongestDirectory + 1, 0, false},
      {0, kLongestDirectory, true},
      {0, kLongestDirectory + 1, false},
      {0, 300, false},
      {400, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("system " + std::to_string(c.systemLength) + ", current " +
                 std::to_string(c.currentLength));
    fs::path system = folders_.System();
    if (c.systemLength != 0) system = FolderOfLength(c.systemLength, "system");
    setenv(platform::kSystemDirectoryVariable, system.c_str(), 1);
    fs::path current = folders_.Current();
    if (c.currentLength != 0) current = FolderOfLength(c.currentLength, "current");
    fs::current_path(current);
    InstallFolders::Write(current / "vitrascope.scr", "saver");
    setenv(platform::kModuleFileVariable, (current / "vitrascope.scr").c_str(), 1);

    CopySaverIntoSystemDirectory();
    EXPECT_EQ(fs::exists(system / "vitrascope.scr"), c.copied);
    fs::remove(system / "vitrascope.scr");
  }
}

}  // namespace
