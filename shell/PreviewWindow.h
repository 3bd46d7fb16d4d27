// The preview (mode 4) and debug (mode 5) cases of CreateSaverWindow.
#pragma once

#include "shell/SaverMode.h"

// Mode 4 draws the thumbnail into the place of the host window that the
// command line names and makes a child window of it; g_drawRegion is the
// host's rectangle, marked as a preview. Mode 5: see shell/DebugWindow.h.
// 1 on success; 0 after telling the user when the preview cannot be made.
int CreatePreviewWindow(SaverMode mode);
