/*
 * Registers the window class that ties g_className to SaverWndProc, used by the full-screen and
 * hosted preview windows. g_instance and g_className must be set before the call, and the call
 * must precede the creation of those windows.
 */
#include "shell/SaverClass.h"

#include "platform/Win32.h"
#include "resources/ResourceIds.h"
#include "shell/SaverWindow.h"
#include "shell/ShellState.h"

void RegisterSaverClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = 0;
  windowClass.lpfnWndProc = SaverWndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = g_instance;
  windowClass.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_VITRASCOPE));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // No brush: the window must leave the screen as it is.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = g_className;
  windowClass.hIconSm = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_SMALL));
  RegisterClassExA(&windowClass);
}
