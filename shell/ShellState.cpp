/*
 * Holds the shell's process-wide state, zero or empty before start-up fills it.
 */
#include "shell/ShellState.h"

HINSTANCE g_instance = nullptr;
DrawRegion g_drawRegion;
char g_title[kShellTextSize] = "";
char g_className[kShellTextSize] = "";
CursorRecord g_cursor;
