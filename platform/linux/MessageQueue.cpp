// The thread's message queue. The saver has one thread, so one queue; the
// backend feeds it from native events each time it is polled.
#include <chrono>
#include <deque>

#include "platform/backend/Backend.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/WindowTable.h"

namespace {

std::deque<MSG>& Queue() {
  static std::deque<MSG> queue;
  return queue;
}

DWORD NowMilliseconds() {
  using namespace std::chrono;
  return static_cast<DWORD>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A null window matches every message, and two zero bounds mean no range. WM_QUIT is posted with a
// null window, so a peek for one particular window passes over it.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && message.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG entry{};
  entry.hwnd = window;
  entry.message = message;
  entry.wParam = wParam;
  entry.lParam = lParam;
  entry.time = NowMilliseconds();
  Queue().push_back(entry);
}

}  // namespace

// Native events are pumped in before the search, so they can be found by this same call. The
// oldest match wins, and without PM_REMOVE it stays queued.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (platform::Backend* backend = platform::CurrentBackend()) backend->PumpEvents();
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    if (message != nullptr) *message = *it;
    // Erasing invalidates the iterator, so the loop must be left at once.
    if (remove & PM_REMOVE) queue.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI WaitMessage(void) {
  platform::Backend* backend = platform::CurrentBackend();
  if (backend == nullptr) return FALSE;
  backend->PumpEvents();
  // Waits only if pumping left nothing queued; otherwise a message already there could sit until
  // the next native event.
  if (Queue().empty()) backend->WaitForEvents();
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* /*message*/) {
  // Character messages are never needed: keys only have to reach the window.
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  platform::WindowRecord* record = platform::FindWindowRecord(message->hwnd);
  if (record == nullptr || record->proc == nullptr) return 0;
  return record->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && platform::FindWindowRecord(window) == nullptr) return FALSE;
  Post(window, message, wParam, lParam);
  return TRUE;
}

// The quit message joins the back of the queue, so an unfiltered reader takes everything posted
// earlier first.
void WINAPI PostQuitMessage(int exitCode) {
  Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

namespace platform {

void ClearMessageQueue() { Queue().clear(); }

}  // namespace platform
