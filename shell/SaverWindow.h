// The saver's window: made for a run, it ends the run when the mouse moves
// too far between two mouse-move messages.
#pragma once

#include "platform/Win32.h"
#include "shell/SaverMode.h"

// Sets g_drawRegion for the mode and creates and shows the window: 1 on
// success, 0 on failure.
int CreateSaverWindow(SaverMode mode);

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
