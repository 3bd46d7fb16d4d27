// The program's own pseudo-random generator. Nothing else draws from it and
// it is never seeded, so every run visits the same sequence of positions;
// the C library's rand() is never used, since its recurrence differs
// between systems.
#pragma once

#include <cstdint>

namespace effects {

// state = state * 214013 + 2531011 (mod 2^32), starting from 1;
// returns (state >> 16) & 0x7FFF, a value in 0 ... 32767.
int rand();

// Back to the start of the sequence (state 1): tests and offline renders
// start every run there.
void ResetRand();

// The recurrence on a caller's copy of the state, for loops that draw many
// numbers: they take the state, draw, and hand it back, so that the
// sequence goes on exactly as if rand() had been called each time.
constexpr int NextRand(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
uint32_t RandState();
void SetRandState(uint32_t state);

}  // namespace effects
