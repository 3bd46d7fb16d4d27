#include "shell/SelfInstall.h"

// Not written yet: the preview and debug modes call it already, so their
// order of work stays as it will be.
void CopySaverIntoSystemDirectory() {}
