#include "shell/PreviewWindow.h"

// Neither the preview inside a host window nor the debug run exists yet:
// both fail cleanly, so WinMain ends with exit code 0 before any frame.
int CreatePreviewWindow(SaverMode /*mode*/) { return 0; }
