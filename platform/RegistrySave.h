// One save of several registry values: where the store can, they are
// written together or not at all.
#pragma once

#include "platform/Win32.h"

namespace platform {

// Opens a save. On Linux the registry calls up to EndRegistrySave form one
// transaction of the store, each waiting as long as a write does for
// another process's lock; a failure leaves no save open. On Windows each
// value is its own write, as the registry has it, and this does nothing.
LSTATUS BeginRegistrySave();

// Ends the save: its values are kept when `keep` and all of them were
// written, else dropped. The save's first failure, or the commit's.
LSTATUS EndRegistrySave(bool keep);

}  // namespace platform
