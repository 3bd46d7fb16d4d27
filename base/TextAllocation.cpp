#include "base/TextAllocation.h"

#include <cstddef>
#include <new>

namespace base {
namespace {

// Allocations left before the injected failure; 0 when none is armed.
int g_allocationsBeforeFailure = 0;

bool InjectedFailureDue() {
  if (g_allocationsBeforeFailure == 0) return false;
  return --g_allocationsBeforeFailure == 0;
}

}  // namespace

char* AllocateText(int64_t bytes) {
  if (InjectedFailureDue()) return nullptr;
  if (bytes <= 0) return nullptr;
  return new (std::nothrow) char[static_cast<size_t>(bytes)];
}

void FreeText(char* text) { delete[] text; }

void FailTextAllocation(int nth) { g_allocationsBeforeFailure = nth > 0 ? nth : 0; }

}  // namespace base
