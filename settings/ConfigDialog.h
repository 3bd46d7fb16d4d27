// The "Configurations" dialog (resource 103).
#pragma once

#include <string>

#include "platform/Win32.h"

// The effect names in list order: list position = numEffect.
constexpr int kEffectCount = 8;
extern const char kEffectNames[kEffectCount][20];

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Tells the user that OK saved nothing, and why (SaveSettings' `failure`):
// a message box with no owner, the caption and an OK button.
void ShowSaveFailure(const std::string& failure, const char* caption);
