/*
 * Keeps the one state word that rand() and batch loops share.
 */
#include "effects/Random.h"

namespace effects {
namespace {

// From 1, the first draw is 2745024 >> 16 = 41.
uint32_t g_state = 1;

}  // namespace

int rand() { return NextRand(g_state); }

void ResetRand() { g_state = 1; }

uint32_t RandState() { return g_state; }

void SetRandState(uint32_t state) { g_state = state; }

}  // namespace effects
