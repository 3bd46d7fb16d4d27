// The "Configurations" dialog (resource 103).
#pragma once

#include "platform/Win32.h"

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
