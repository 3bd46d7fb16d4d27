// Permissions do not bind root, so a test of what a user may not do would
// show nothing when the suite runs as root (as CI does): run as root, such a
// test runs itself again as nobody, as a user would meet the case.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace as_nobody {

constexpr uid_t kNobody = 65534;  // nobody, and its group nogroup

// The line of `text` after the first that ends in `marker`, "" when none.
inline std::string LineAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker + "\n");
  if (at == std::string::npos) return "";
  const size_t start = at + marker.size() + 1;
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace as_nobody

// Runs the current test alone in a copy of this program as nobody (setpriv),
// in a HOME of its own that is also its TMPDIR, its current folder and the
// folder of its registry store; the test passes, fails or skips as that run
// does. Call it as root, then return:
//   if (geteuid() == 0) return RunThisTestAsNobody();
inline void RunThisTestAsNobody() {
  namespace fs = std::filesystem;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::string home = (fs::temp_directory_path() / "vitrascope-nobody.XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  // A copy nobody may run, wherever the build tree is.
  const fs::path program = fs::path(home) / "test-program";
  std::error_code error;
  fs::copy_file(fs::read_symlink("/proc/self/exe"), program, error);
  ASSERT_FALSE(error) << "cannot copy the test program: " << error.message();
  fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  ASSERT_EQ(chown(home.c_str(), as_nobody::kNobody, as_nobody::kNobody), 0);
  const std::string command = "cd '" + home +
                              "' && setpriv --reuid=65534 --regid=65534 --clear-groups "
                              "env HOME='" +
                              home + "' TMPDIR='" + home + "' VITRASCOPE_REGISTRY='" + home +
                              "/registry.sqlite' ./test-program --gtest_color=no "
                              "--gtest_filter='" +
                              name + "' 2>&1";
  std::string output;
  int status = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    status = pclose(pipe);
  }
  fs::remove_all(home, error);
  std::printf("as nobody:\n%s", output.c_str());
  if (output.find("[  SKIPPED ] 1 test") != std::string::npos) {
    GTEST_SKIP() << "as nobody: " << as_nobody::LineAfter(output, ": Skipped");
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody:\n" << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << "as nobody:\n" << output;
}
