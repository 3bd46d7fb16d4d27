// Prefetch hints for the picture's rows, formed without pointer arithmetic
// outside the buffer: a step or a change at the picture's edge names rows
// beyond it, which is fine for a hint but not for a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

// Hints that the byte `offset` bytes from `base` is about to be written.
// Always inlined: the compiler takes a function holding nothing but
// prefetches for one without effect and drops its calls.
[[gnu::always_inline]] inline void PrefetchAt(const void* base, ptrdiff_t offset) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) +
                                                   static_cast<uintptr_t>(offset)),
                     1);
}
