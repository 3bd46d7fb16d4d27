// The configuration run (/c): the dialog procedure driven through the dialog
// model as a user would, and what ends up in the registry.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/DialogModel.h"
#include "platform/offscreen/Offscreen.h"
#include "resources/ResourceIds.h"
#include "settings/ConfigDialog.h"
#include "settings/Settings.h"
#include "tests/ScratchRegistry.h"

namespace {

using platform::DialogModel;

// Starts the program through WinMain with /c on the offscreen platform, where a callback takes the
// user's part in the dialog. A test stores starting values, lets the callback edit fields and
// close the dialog, then reads the registry back and in places g_settings too. Values stay in the
// registry between runs within one test, so loops that depend on a starting value store it again
// each round.
const char kKey[] = "Software\\Vitrascope";

class ConfigDialog : public ScratchRegistry {
 protected:
  void SetUp() override {
    // This override hides the base version, which has to be called for its own setup to happen.
    ScratchRegistry::SetUp();
    platform::offscreen::Reset();
  }

  // Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
  // test itself goes on.
  static void StoreDword(const char* name, int32_t value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The stored value, or `missing` when there is none.
  static int64_t Stored(const char* name, int64_t missing = -999) {
    // The 64-bit result holds any stored 32-bit value and leaves room for a `missing` outside that
    // range.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return missing;
    int32_t value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? value : missing;
  }

  // Starts the program with /c while `user` works the dialog.
  static int Configure(std::function<void(DialogModel&)> user) {
    // Has to be set before WinMain, which runs the dialog.
    platform::offscreen::SetDialogScript(std::move(user));
    // Only the address matters: it serves as an instance handle that is not null.
    static char instanceTag;
    char commandLine[] = "/c";
    return WinMain(reinterpret_cast<HINSTANCE>(&instanceTag), nullptr, commandLine, SW_SHOW);
  }

  // The id must exist in the dialog, as the result of Find is used directly. The reference points
  // into the model, so use it within the callback.
  static const std::string& Text(DialogModel& dialog, int id) { return dialog.Find(id)->text; }
};

TEST_F(ConfigDialog, OpensWithTheStoredSettings) {
  StoreDword("threshold", 33);
  StoreDword("numEffect", 3);
  StoreDword("nbCycles", 777);
  StoreDword("isFull", 1);
  // Without this flag a dialog that never opened would skip the checks in the callback and still
  // pass.
  bool opened = false;
  Configure([&](DialogModel& dialog) {
    opened = true;
    EXPECT_EQ(dialog.caption, "Configurations");
    const auto& items = dialog.Find(IDC_EFFECT)->items;
    EXPECT_EQ(items, (std::vector<std::string>{"medium", "glasse", "black Screen", "hyper zarb",
                                               "black & with glasse", "cyclic", "zarb on deep see",
                                               "marbre"}));
    EXPECT_EQ(dialog.Find(IDC_EFFECT)->selection, 3);
    EXPECT_EQ(Text(dialog, IDC_THRESHOLD), "33");
    EXPECT_EQ(Text(dialog, IDC_CYCLES), "777");
    EXPECT_EQ(dialog.Find(IDC_ISFULL)->check, BST_CHECKED);
    platform::ClickButton(dialog, IDCANCEL);
  });
  EXPECT_TRUE(opened);
}

TEST_F(ConfigDialog, OkWithUnchangedFieldsWritesAllFourValues) {
  // Nothing was stored beforehand, so the values written are the defaults.
  EXPECT_EQ(Configure([](DialogModel& dialog) { platform::ClickButton(dialog, IDOK); }), 1);
  EXPECT_EQ(Stored("threshold"), 20);
  EXPECT_EQ(Stored("numEffect"), 0);
  EXPECT_EQ(Stored("nbCycles"), 5000);
  EXPECT_EQ(Stored("isFull"), 0);
}

TEST_F(ConfigDialog, NewChoicesAreStoredOnOkAndReturn) {
  for (bool byReturn : {false, true}) {
    SCOPED_TRACE(byReturn ? "Return" : "OK");
    // ToggleCheck flips the stored state, so the 1 left by the first round would turn into 0 in
    // the second. Going from 0 to 1 each time shows that Return stores as well as OK.
    StoreDword("isFull", 0);
    Configure([&](DialogModel& dialog) {
      platform::SelectComboItem(dialog, IDC_EFFECT, 5);
      platform::TypeEditText(dialog, IDC_THRESHOLD, "40");
      platform::TypeEditText(dialog, IDC_CYCLES, "9000");
      platform::ToggleCheck(dialog, IDC_ISFULL);
      if (byReturn) {
        platform::PressReturn(dialog);
      } else {
        platform::ClickButton(dialog, IDOK);
      }
    });
    EXPECT_EQ(Stored("threshold"), 40);
    EXPECT_EQ(Stored("numEffect"), 5);
    EXPECT_EQ(Stored("nbCycles"), 9000);
    EXPECT_EQ(Stored("isFull"), 1);
    EXPECT_EQ(g_settings.numEffect, 5);
  }
}

TEST_F(ConfigDialog, AnEmptiedThresholdKeepsThePreviousValue) {
  StoreDword("threshold", 33);
  Configure([](DialogModel& dialog) {
    platform::TypeEditText(dialog, IDC_THRESHOLD, "");
    platform::ClickButton(dialog, IDOK);
  });
  EXPECT_EQ(Stored("threshold"), 33);
  // The empty field holds back only its own setting; the others are still written.
  EXPECT_EQ(Stored("nbCycles"), 5000);
}

TEST_F(ConfigDialog, CancelAndEscapeAfterNewChoicesChangeNothing) {
  StoreDword("numEffect", 2);
  for (bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
    Configure([&](DialogModel& dialog) {
      platform::SelectComboItem(dialog, IDC_EFFECT, 6);
      platform::TypeEditText(dialog, IDC_THRESHOLD, "77");
      platform::ToggleCheck(dialog, IDC_ISFULL);
      if (byEscape) {
        platform::PressEscape(dialog);
      } else {
        platform::ClickButton(dialog, IDCANCEL);
      }
    });
    // The choices must not reach the settings in memory either: 2 is the stored effect, 20 and 0
    // are defaults.
    EXPECT_EQ(g_settings.numEffect, 2);
    EXPECT_EQ(g_settings.threshold, 20);
    EXPECT_EQ(g_settings.isFull, 0);
    EXPECT_EQ(Stored("numEffect"), 2);
    EXPECT_EQ(Stored("threshold"), -999);  // never written
  }
}

TEST_F(ConfigDialog, AStoredEffectOutsideTheListOpensWithNoSelectionAndIsKept) {
  StoreDword("numEffect", 12);
  // Starts at a value other than the expected -1, so the check also shows that the callback ran.
  int selection = 0;
  Configure([&](DialogModel& dialog) {
    selection = dialog.Find(IDC_EFFECT)->selection;
    platform::ClickButton(dialog, IDOK);
  });
  EXPECT_EQ(selection, -1);
  // OK without a selection must not write the -1 over the stored effect.
  EXPECT_EQ(Stored("numEffect"), 12);
}

TEST_F(ConfigDialog, OnlyTheFirst49CharactersOfAFieldAreRead) {
  // Cut at 49 characters the number is 1234; whole it would be 123456.
  const std::string text = std::string(45, ' ') + "123456";
  Configure([&](DialogModel& dialog) {
    platform::TypeEditText(dialog, IDC_CYCLES, text);
    platform::ClickButton(dialog, IDOK);
  });
  EXPECT_EQ(Stored("nbCycles"), 1234);
}

TEST_F(ConfigDialog, TextThatIsNotA32BitNumberLeavesTheSetting) {
  // Both ends of the 32-bit range are accepted and one step beyond either is refused. Leading
  // blanks, one sign and trailing text are allowed, so " 42abc" gives 42, but a second sign or a
  // lack of digits is refused.
  const struct {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      {"2147483648", 33},
      {"-2147483649", 33},
      {"99999999999999999999", 33},
      {"abc", 33},
      {" 42abc", 42},
      {"+7", 7},
      {"+-7", 33},
      {"-", 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Refused text shows as this 33, so it is stored again each round; otherwise the number
    // accepted in the round before would remain.
    StoreDword("threshold", 33);
    Configure([&](DialogModel& dialog) {
      platform::TypeEditText(dialog, IDC_THRESHOLD, c.text);
      platform::ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(Stored("threshold"), c.expected);
  }
}

}  // namespace
