// The preview (mode 4) and debug (mode 5) cases of CreateSaverWindow.
#pragma once

#include "shell/SaverMode.h"

// 1 on success, 0 on failure; g_drawRegion is set for a preview.
int CreatePreviewWindow(SaverMode mode);
