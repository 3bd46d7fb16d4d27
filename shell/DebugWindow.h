// Debug mode (mode 5): the full-screen run in an ordinary window, for
// watching the saver without it taking over the screen. The window manager
// treats the window like any other, the cursor stays and nothing is
// grabbed; a mouse move beyond the threshold ends the run as in full-screen
// mode, and so does closing the window.
#pragma once

// Sets g_drawRegion to the whole screen and shows the window: 1 on success,
// 0 on failure.
int CreateDebugWindow();
