// Memory running out inside CMyString on the program's own paths (loading
// the settings at every start, saving them on OK): each failed allocation
// must show the "Error Exception" report with its exact text and then end
// the process abnormally, never silently and never with exit code 0. Every
// allocation of both paths is made to fail in turn, each in a child of its
// own, on a first start (no key yet) and on a later one.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "base/TextAllocation.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/FaultChild.h"
#include "tests/ScratchRegistry.h"

namespace {

// The offscreen backend prints each message box as "[message box] CAPTION: TEXT".
const char kBox[] = "[message box] Error Exception: ";
const char kTerminate[] = "terminate called after throwing an instance of 'CMyExceptionMemory'";

class TextAllocationFault : public ScratchRegistry {
 protected:
  // Loads and saves the settings with the nth text allocation failing.
  static ChildEnd LoadAndSaveFailing(int nth) {
    return RunInChild([nth] {
      base::FailTextAllocation(nth);
      LoadSettings();
      SaveSettings();
    });
  }

  // A child that ran out of memory: one report, then the abnormal end.
  static void ExpectReportThenAbort(const ChildEnd& end, int nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " failing; stderr:\n" + end.err);
    EXPECT_TRUE(end.signalled && end.signal == SIGABRT) << end.Describe();
    const size_t box = end.err.find(kBox);
    ASSERT_NE(box, std::string::npos);
    EXPECT_EQ(end.err.find(kBox, box + 1), std::string::npos) << "more than one report";
    const size_t terminate = end.err.find(kTerminate);
    ASSERT_NE(terminate, std::string::npos);
    EXPECT_LT(box, terminate) << "the report must come before the end";
    static const std::regex report(
        R"(\[message box\] Error Exception: Context: CMyString)"
        R"((operator=\(char \*\)|operator=\(CMyString &\)|Resize)\nMessage: no more memory for )"
        R"([1-9][0-9]* bytes\n)");
    EXPECT_TRUE(std::regex_search(end.err, report));
  }

  // Fails each allocation in turn until a run makes no more; gives their number.
  int FailEachAllocation(bool keyExists) {
    int failed = 0;
    for (int nth = 1; nth < 200; ++nth) {
      std::filesystem::remove(File());
      if (keyExists) {
        const ChildEnd setup = RunInChild([] { LoadSettings(); });
        EXPECT_TRUE(setup.Clean()) << setup.Describe() << "\n" << setup.err;
      }
      const ChildEnd end = LoadAndSaveFailing(nth);
      if (end.Clean()) {
        EXPECT_EQ(end.err.find(kBox), std::string::npos) << end.err;
        return failed;
      }
      ExpectReportThenAbort(end, nth);
      ++failed;
    }
    ADD_FAILURE() << "loading and saving never ran through";
    return failed;
  }
};

// The first allocation is taking "HKCU\Software\Vitrascope" (24 characters)
// apart: the report names the assignment and the 25 bytes it asked for.
TEST_F(TextAllocationFault, TheFirstAllocationOfAStartShowsTheExactReportAndAborts) {
  const ChildEnd end = LoadAndSaveFailing(1);
  EXPECT_NE(
      end.err.find(std::string(kBox) +
                   "Context: CMyStringoperator=(char *)\nMessage: no more memory for 25 bytes\n"),
      std::string::npos)
      << end.err;
  ExpectReportThenAbort(end, 1);
  EXPECT_FALSE(end.exited) << "the process must not end normally, exit code " << end.code;
}

TEST_F(TextAllocationFault, EveryAllocationOfAFirstStartEndsWithTheReport) {
  const int failed = FailEachAllocation(false);
  EXPECT_GT(failed, 5);
  RecordProperty("faults_injected", failed);
  std::printf("first start: %d allocations failed in turn\n", failed);
}

TEST_F(TextAllocationFault, EveryAllocationOfALaterStartEndsWithTheReport) {
  const int failed = FailEachAllocation(true);
  EXPECT_GT(failed, 2);
  RecordProperty("faults_injected", failed);
  std::printf("later start: %d allocations failed in turn\n", failed);
}

}  // namespace
