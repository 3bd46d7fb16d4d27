// The Win32 dialog calls on Linux: what DialogBoxParamA hands the procedure,
// how controls answer their messages, and what user actions report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/DialogModel.h"
#include "platform/offscreen/Offscreen.h"
#include "resources/ResourceIds.h"

namespace {

using platform::DialogModel;

// One message as the procedure got it, with wParam already split. For WM_COMMAND the low word is
// the control's id and the high word its notification code.
struct Seen {
  UINT message;
  WORD id;
  WORD code;
  LPARAM lParam;
};
// RunDialog empties this before each dialog, so index 0 is that dialog's WM_INITDIALOG and user
// actions start at index 1.
std::vector<Seen> g_seen;

// Records every message; ends on IDOK and IDCANCEL.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back({message, LOWORD(wParam), HIWORD(wParam), lParam});
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The results differ from the button ids on purpose: 77 coming back from DialogBoxParamA can
    // only be the value passed to EndDialog, not IDOK itself.
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 66);
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Runs one dialog to its end. The script has to be set before DialogBoxParamA, which returns only
// after the dialog is over, so tests look at g_seen afterwards.
INT_PTR RunDialog(std::function<void(DialogModel&)> script, LPARAM initParam = 0) {
  g_seen.clear();
  platform::offscreen::Reset();
  platform::offscreen::SetDialogScript(std::move(script));
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_CONFIGURATIONS), nullptr, RecordingProc,
                         initParam);
}

TEST(DialogModel, InitDialogComesFirstAndEndDialogGivesTheResult) {
  EXPECT_EQ(RunDialog([](DialogModel& dialog) { platform::ClickButton(dialog, IDOK); }, 1234), 77);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(g_seen[0].lParam, 1234);
  EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(g_seen[1].id, IDOK);
  EXPECT_EQ(g_seen[1].code, 0);  // BN_CLICKED

  // Without anyone at the dialog it is cancelled; unknown templates fail.
  EXPECT_EQ(RunDialog(nullptr), IDCANCEL);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, RecordingProc, 0), -1);
}

TEST(DialogModel, UserActionsReportTheControlAndTheNotification) {
  RunDialog([](DialogModel& dialog) {
    // The item has to exist before it can be picked. Adding it is the program's own message and no
    // user action, so the procedure hears nothing of it.
    SendDlgItemMessageA(dialog.handle, IDC_EFFECT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>("one"));
    platform::SelectComboItem(dialog, IDC_EFFECT, 0);
    platform::SelectComboItem(dialog, IDC_EFFECT, 5);  // no such item: nothing happens
    // Typing two characters at once counts as one change, so a single EN_CHANGE is expected.
    platform::TypeEditText(dialog, IDC_CYCLES, "12");
    platform::ToggleCheck(dialog, IDC_ISFULL);
    platform::PressEscape(dialog);
    platform::ClickButton(dialog, IDOK);  // the dialog has ended: ignored
  });
  // These are WM_INITDIALOG, the pick, the typing, the tick and the Escape. Picking item 5 and the
  // late click on OK add nothing.
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[1].id, IDC_EFFECT);
  EXPECT_EQ(g_seen[1].code, CBN_SELCHANGE);
  // A control's notification carries the control's handle in lParam.
  EXPECT_NE(g_seen[1].lParam, 0);
  EXPECT_EQ(g_seen[2].id, IDC_CYCLES);
  EXPECT_EQ(g_seen[2].code, 0x0300);  // EN_CHANGE
  EXPECT_EQ(g_seen[3].id, IDC_ISFULL);
  EXPECT_EQ(g_seen[3].code, 0);
  EXPECT_EQ(g_seen[4].id, IDCANCEL);
}

TEST(DialogModel, ControlsAnswerTheirMessages) {
  RunDialog([](DialogModel& dialog) {
    HWND combo = GetDlgItem(dialog.handle, IDC_EFFECT);
    // An ASSERT in here leaves just the script, not the test around it.
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(GetDlgItem(dialog.handle, 4242), nullptr);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")), 1);
    // Adding strings picks none of them.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    char text[8];
    EXPECT_EQ(GetWindowTextA(combo, text, sizeof(text)), 1);  // a drop-down list shows its pick
    EXPECT_STREQ(text, "b");
    // With two items, index 2 is one past the end. The failed call also clears the earlier pick,
    // as the next line shows.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Picks an item again, so that CB_RESETCONTENT has a selection to clear.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);

    HWND box = GetDlgItem(dialog.handle, IDC_ISFULL);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);

    // The buffer's size counts the terminating zero.
    HWND edit = GetDlgItem(dialog.handle, IDC_THRESHOLD);
    EXPECT_TRUE(SetWindowTextA(edit, "123456"));
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowTextA(edit, small, sizeof(small)), 3);
    EXPECT_STREQ(small, "123");
    // A size of 0 leaves no room even for the terminating zero, so the answer is 0.
    EXPECT_EQ(GetWindowTextA(edit, small, 0), 0);
    // The caption is longer than the buffer: eight bytes hold seven characters and the zero.
    EXPECT_EQ(GetWindowTextA(dialog.handle, text, sizeof(text)), 7);
    EXPECT_STREQ(text, "Configu");
    EndDialog(dialog.handle, 5);
  });
  // Handles are only honoured while the dialog runs.
  EXPECT_EQ(EndDialog(nullptr, 1), FALSE);
}

}  // namespace
