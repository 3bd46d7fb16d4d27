#pragma once

namespace platform {

// Drops every queued message (backend reset).
void ClearMessageQueue();

}  // namespace platform
