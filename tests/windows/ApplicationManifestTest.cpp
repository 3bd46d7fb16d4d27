// The system reads the application manifest linked into the Windows
// programs (the same resource object as the .scr's): the process's
// activation context carries the screen-scale settings under their
// namespaces, and it binds the side-by-side common controls of version 6
// instead of the system directory's old comctl32.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "resources/ResourceIds.h"

namespace {

using QuerySettings = BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ApplicationManifestTest, TheProcessContextHasTheScaleSettings) {
  // Looked up by name: Windows before 7 has no such call.
  auto query = reinterpret_cast<QuerySettings>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
  ASSERT_NE(query, nullptr);
  const struct {
    const wchar_t* space;
    const wchar_t* name;
    std::wstring value;
  } settings[] = {
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness", L"PerMonitorV2"},
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
  };
  for (const auto& setting : settings) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    // No context given: the process's own, made from the manifest at start.
    EXPECT_TRUE(query(0, nullptr, setting.space, setting.name, value, 64, &written))
        << "error " << GetLastError();
    EXPECT_EQ(std::wstring(value), setting.value);
  }
}

TEST(ApplicationManifestTest, TheCommonControlsAreTheSideBySideVersionSix) {
  // The dialog's controls come from whichever comctl32 the manifest binds.
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURATIONS),
                                   nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  DestroyWindow(dialog);

  HMODULE controls = LoadLibraryA("comctl32.dll");
  ASSERT_NE(controls, nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(controls, path, MAX_PATH);
  FreeLibrary(controls);
  // ...\WinSxS\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0.<build>_...\comctl32.dll
  const std::string folder = Lower(path);
  EXPECT_NE(folder.find("\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::string::npos)
      << path;
}

}  // namespace
