// The program's own generator: its exact sequence decides every position
// the melt visits.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/Random.h"

namespace {

TEST(RandomTest, StartsFromStateOneWithTheKnownSequence) {
  effects::ResetRand();
  // From state 1 the first step gives 214013 + 2531011 = 2745024, and its bits from 16 up are 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(effects::rand(), value);
}

TEST(RandomTest, FollowsTheRecurrenceAcrossTheWholePeriodStart) {
  effects::ResetRand();
  uint32_t state = 1;
  for (int i = 0; i < 100000; ++i) {
    state = state * 214013u + 2531011u;
    const int value = effects::rand();
    // Only bits 16 to 30 of the state are handed out, which bounds each number to 0..32767.
    ASSERT_EQ(value, static_cast<int>((state >> 16) & 0x7FFF)) << "call " << i;
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

TEST(RandomTest, ResetGoesBackToTheFirstNumber) {
  effects::ResetRand();
  // Moves the state on first, so the reset has something to undo.
  effects::rand();
  effects::rand();
  effects::ResetRand();
  EXPECT_EQ(effects::rand(), 41);
}

}  // namespace
