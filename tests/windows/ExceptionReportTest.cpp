// The error reports of CMyString on the real system: a message box with no
// owner, captioned "Error Exception", shown before the exception leaves the
// constructor. A hook on this thread reads each box and presses its OK.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MyException.h"
#include "base/MyString.h"
#include "base/TextAllocation.h"

namespace {

// Checks the message boxes CMyString shows for a null text and for a failed allocation. While a
// box is being activated, the hook copies its caption, text and ownership into g_boxes and posts
// an OK, so the modal call returns and the exception can go on to the test. The hook must be in
// place before CMyString is used, or the box would wait for a person.
struct SeenBox {
  std::string caption;
  std::string text;
  bool owned;
};

// Global because a hook procedure gets no pointer of the caller's.
std::vector<SeenBox> g_boxes;

// A Static without text is passed over; among several with text the last one wins.
BOOL CALLBACK ReadBoxText(HWND child, LPARAM text) {
  char className[32] = {};
  GetClassNameA(child, className, sizeof(className));
  char buffer[512] = {};
  GetWindowTextA(child, buffer, sizeof(buffer));
  if (lstrcmpiA(className, "Static") == 0 && buffer[0] != '\0') {
    *reinterpret_cast<std::string*>(text) = buffer;
  }
  return TRUE;
}

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[32] = {};
    GetClassNameA(box, className, sizeof(className));
    if (lstrcmpA(className, "#32770") == 0) {
      SeenBox seen;
      char caption[256] = {};
      GetWindowTextA(box, caption, sizeof(caption));
      seen.caption = caption;
      EnumChildWindows(box, ReadBoxText, reinterpret_cast<LPARAM>(&seen.text));
      seen.owned = GetWindow(box, GW_OWNER) != nullptr;
      g_boxes.push_back(seen);
      // Posted, not sent: the box is still being activated and takes the OK from its message loop
      // afterwards.
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class ExceptionReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    m_hook = SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    ASSERT_NE(m_hook, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(m_hook);
    // Undoes the setting of the allocation test, so that it cannot reach a later one.
    base::FailTextAllocation(0);
  }

 private:
  HHOOK m_hook = nullptr;
};

TEST_F(ExceptionReportTest, MissingTextShowsTheReportBeforeTheThrow) {
  bool thrown = false;
  try {
    // The cast makes the argument a character pointer, which picks the constructor under test.
    CMyString missing(static_cast<const char*>(nullptr));
  } catch (const CMyException& error) {
    thrown = true;
    // The box was answered while the exception was being built.
    ASSERT_EQ(g_boxes.size(), 1u);
  }
  EXPECT_TRUE(thrown);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "Error Exception");
  EXPECT_EQ(g_boxes[0].text, "Context: CMyStringconstructor\nMessage: parameter string is null");
  EXPECT_FALSE(g_boxes[0].owned);
}

TEST_F(ExceptionReportTest, FailedAllocationShowsTheMemoryReport) {
  CMyString text;
  base::FailTextAllocation(1);
  // 24 letters and the terminating zero make the 25 bytes in the report.
  EXPECT_THROW(text = "abcdefghijklmnopqrstuvwx", CMyExceptionMemory);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].caption, "Error Exception");
  EXPECT_EQ(g_boxes[0].text,
            "Context: CMyStringoperator=(char *)\nMessage: no more memory for 25 bytes");
}

}  // namespace
