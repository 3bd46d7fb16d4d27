// The saver's window: made for a run, it ends the run when the mouse moves
// too far between two mouse-move messages.
#pragma once

#include "platform/Win32.h"
#include "shell/SaverMode.h"

// Sets g_drawRegion for the mode and creates and shows the window: 1 on
// success, 0 on failure.
int CreateSaverWindow(SaverMode mode);

// g_drawRegion for a full-screen run: the virtual screen, the bounding box
// of every monitor (on Linux the X root), in screen coordinates.
void SetFullScreenRegion();

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the messages waiting in the queue end the run once the frame loop
// handles them: a WM_DESTROY (a preview host that went, the run's own end),
// a close of the debug window, or a mouse move past the threshold, judged as
// the window will judge it. Looks only: nothing is removed or handled, and a
// lost display ends the process here as in any other poll.
bool RunIsEnding(SaverMode mode);
