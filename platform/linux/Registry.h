// The registry calls' process-wide state, for tests.
#pragma once

namespace platform {

// Key handles opened and not yet closed.
int OpenRegistryKeyCount();

// Closes the store and forgets every open handle: the next call opens the
// file that VITRASCOPE_REGISTRY (or the default) names then.
void ResetRegistry();

}  // namespace platform
