#include "effects/Random.h"

#include <cstdint>

namespace effects {
namespace {

uint32_t g_state = 1;

}  // namespace

int rand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void ResetRand() { g_state = 1; }

}  // namespace effects
