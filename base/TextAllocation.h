// Where CMyString gets its character buffers. Tests can make one allocation
// fail, since a real out-of-memory is the only way users meet the memory
// report and cannot be provoked on demand.
#pragma once

#include <cstdint>

namespace base {

// A buffer of `bytes` characters, or null when the memory is not there
// (or `bytes` is not positive).
char* AllocateText(int64_t bytes);
void FreeText(char* text);

// Makes the nth allocation from now fail (1: the next one); 0 turns it off.
// The failure happens once.
void FailTextAllocation(int nth);

}  // namespace base
