// PLATFORM: Windows.
// A save is the registry's own writes, one value at a time.
#include "platform/RegistrySave.h"

namespace platform {

LSTATUS BeginRegistrySave() { return ERROR_SUCCESS; }

LSTATUS EndRegistrySave(bool /*keep*/) { return ERROR_SUCCESS; }

}  // namespace platform
