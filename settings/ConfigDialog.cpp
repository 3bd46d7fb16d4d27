/*
 * Runs the settings dialog on g_settings: opening copies the settings into the controls, and only
 * OK copies them back. The effect choice waits in g_pendingEffect as the selection changes, while
 * the numbers and the check box are read when OK is pressed, so Cancel leaves g_settings
 * untouched. Storing the settings is not done here.
 */
#include "settings/ConfigDialog.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "resources/ResourceIds.h"
#include "settings/Settings.h"

const char kEffectNames[kEffectCount][20] = {
    "medium", "glasse",           "black Screen", "hyper zarb", "black & with glasse",
    "cyclic", "zarb on deep see", "marbre",
};

namespace {

// Formats the numbers and receives the edit fields' text.
constexpr int kTextBufferSize = 50;
char g_text[kTextBufferSize];

// The list's selection, which becomes numEffect only on OK.
int32_t g_pendingEffect = 0;

// Reads a decimal number at the start of `text` as "%d" would (blanks, then
// an optional sign, then digits). False, and *value untouched, when there is
// none or it does not fit in 32 bits.
bool ScanInteger(const char* text, int32_t* value) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  // from_chars accepts a minus sign but no plus, so the plus is skipped by hand. The digit check
  // keeps "+-5" from being read as -5.
  if (*text == '+') {
    ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  }
  const char* end = text;
  while (*end != '\0') ++end;
  int32_t scanned = 0;
  const auto [stop, error] = std::from_chars(text, end, scanned);
  // Text after the digits is ignored, so "12ab" gives 12, while "abc" (no digits) and "3000000000"
  // (too large) are refused.
  if (error != std::errc() || stop == text) return false;
  *value = scanned;
  return true;
}

void ShowNumber(HWND dialog, int control, int32_t value) {
  std::snprintf(g_text, sizeof(g_text), "%d", static_cast<int>(value));
  SetWindowTextA(GetDlgItem(dialog, control), g_text);
}

void ReadNumber(HWND dialog, int control, int32_t* value) {
  // The buffer is shared, so it is cleared first: if the control delivers nothing, text left from
  // another field must not be read as this one's. Text that holds no usable number leaves *value
  // as it was.
  g_text[0] = '\0';
  GetWindowTextA(GetDlgItem(dialog, control), g_text, kTextBufferSize);
  ScanInteger(g_text, value);
}

void InitDialog(HWND dialog) {
  SendDlgItemMessageA(dialog, IDC_EFFECT, CB_RESETCONTENT, 0, 0);
  // Added in index order, because the selected list position is used directly as numEffect.
  for (const char* name : kEffectNames) {
    SendDlgItemMessageA(dialog, IDC_EFFECT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  // Starts from the current effect, so that OK without a new selection keeps it.
  g_pendingEffect = g_settings.numEffect;
  SendDlgItemMessageA(dialog, IDC_EFFECT, CB_SETCURSEL, static_cast<WPARAM>(g_settings.numEffect),
                      0);
  ShowNumber(dialog, IDC_THRESHOLD, g_settings.threshold);
  ShowNumber(dialog, IDC_CYCLES, g_settings.nbCycles);
  SendDlgItemMessageA(dialog, IDC_ISFULL, BM_SETCHECK,
                      g_settings.isFull != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void AcceptDialog(HWND dialog) {
  ReadNumber(dialog, IDC_THRESHOLD, &g_settings.threshold);
  ReadNumber(dialog, IDC_CYCLES, &g_settings.nbCycles);
  g_settings.isFull =
      SendDlgItemMessageA(dialog, IDC_ISFULL, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  g_settings.numEffect = g_pendingEffect;
  EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      AcceptDialog(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
      g_pendingEffect =
          static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_EFFECT, CB_GETCURSEL, 0, 0));
      return TRUE;
  }
}

void ShowSaveFailure(const std::string& failure, const char* caption) {
  const std::string text = "The settings were not saved: " + failure;
  MessageBoxA(nullptr, text.c_str(), caption, MB_OK);
}
