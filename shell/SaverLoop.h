// The frame loop of every run.
#pragma once

#include "platform/Win32.h"
#include "shell/SaverMode.h"

// Captures the desktop, then frame after frame handles at most one message,
// runs Settings.nbCycles effect steps and presents the picture, never
// waiting. Between blocks of steps it looks at the queue (RunIsEnding): a
// frame that the run's end overtakes is dropped unpresented. Ends on
// WM_DESTROY, or after 50 frames of a preview. Returns the wParam of the
// last message retrieved.
WPARAM RunSaverLoop(SaverMode mode);
