// The Win32 subset's message queue (MessageQueue.cpp): posted messages,
// taken by GetMessageA/PeekMessageA, which pump the backend. What the
// rest of the layer needs of it beyond the Win32 calls.
#pragma once

namespace platform {

// Drops every queued message (backend reset).
void ClearMessageQueue();

}  // namespace platform
