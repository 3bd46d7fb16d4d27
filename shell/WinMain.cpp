// The program's entry: state, command line, dispatch.
#include <string>

#include "platform/Win32.h"
#include "resources/ResourceIds.h"
#include "settings/ConfigDialog.h"
#include "settings/SettingsStore.h"
#include "shell/SaverClass.h"
#include "shell/SaverLoop.h"
#include "shell/SaverMode.h"
#include "shell/SaverWindow.h"
#include "shell/SelfInstall.h"
#include "shell/ShellState.h"

namespace {

// Settings go to the store only when the dialog ends with IDOK. The answer is 1 after a save, a
// cancel or a failed save, and also when the dialog cannot open: DialogBoxParamA then gives 0 or
// -1, neither of which is IDOK.
int RunConfiguration() {
  if (DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_CONFIGURATIONS), nullptr, ConfigDialogProc,
                      0) == IDOK) {
    std::string failure;
    if (!SaveSettings(&failure)) ShowSaveFailure(failure, g_className);
  }
  return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine,
                   int /*showCommand*/) {
  LoadSettings();
  // Set before the dispatch below, because RunConfiguration opens its dialog from this instance.
  g_instance = instance;
  LoadStringA(instance, IDS_APP_TITLE, g_title, kShellTextSize);
  LoadStringA(instance, IDS_CLASS_NAME, g_className, kShellTextSize);
  RegisterSaverClass();

  const SaverMode mode = ParseSaverMode(commandLine);
  switch (mode) {
    case kModeUnrecognised:
      MessageBoxA(nullptr, "Ligne de commande non reconnu", g_className, MB_OK);
      return 0;
    case kModeConfiguration:
      return RunConfiguration();
    case kModePreview:
    case kModeDebug:
      CopySaverIntoSystemDirectory();
      if (CreateSaverWindow(mode) == 0) return 0;
      break;
    case kModeFullScreen:
    case kModeFullScreenAnnounced:
      if (CreateSaverWindow(mode) == 0) return 0;
      // Hidden only once the window exists, so a failed creation returns with the cursor still
      // showing.
      ShowCursor(FALSE);
      break;
  }

  BOOL scratch = FALSE;
  // The running flag brackets the loop: both calls stand under the same test, so a mode that never
  // set the flag does not clear it either.
  if (mode == kModeFullScreenAnnounced) {
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &scratch, 0);
  }
  const WPARAM result = RunSaverLoop(mode);
  if (mode == kModeFullScreenAnnounced) {
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
  }
  return static_cast<int>(result);
}
