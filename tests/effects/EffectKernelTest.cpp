// The eight kernels: the documented examples, and the integer forms against
// the floating-point arithmetic over every operand.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/EffectKernel.h"
#include "effects/PackedColour.h"

namespace {

// Checks EffectKernel on packed colours, and the per-channel functions in namespace kernel on
// plain integers. Grey levels put the same number in all three channels, so one table of small
// sums can cover most effects; separate tests use unequal channels to show mixing or rotation. The
// arithmetic tests then walk the whole 0 to 255 range, comparing the integer functions with their
// floating-point partners.
PackedColour Grey(int level) { return PackColour(level, level, level); }

struct GreyCase {
  // Printed when the row fails, since the loop runs all rows in a single test.
  const char* what;
  int effect;
  int p, r, l, d, u;  // grey levels of centre and right, left, lower, upper
  int expected;
};

// Effect 4 has no row: it rotates the channels, which a grey cannot show. Wrapping is modulo 256,
// so cyclic's 0 - 8 gives 248, and its 100 - (10 + 20 + 30 + 40) / 4 gives 75. The deep see rows
// fit nine tenths of the centre plus one tenth of the mean, truncated: 90 + 9 = 99 for 100 against
// 90.
const GreyCase kGreyCases[] = {
    {"medium averages the five", 0, 10, 20, 30, 40, 50, 30},
    {"medium truncates 4/5", 0, 1, 1, 1, 1, 0, 0},
    {"glasse: black turns white", 1, 0, 0, 0, 0, 0, 255},
    {"glasse: white darkens one level", 1, 255, 255, 255, 255, 255, 254},
    {"black Screen: 11 gives 10", 2, 11, 11, 11, 11, 11, 10},
    {"black Screen: 255 gives 231", 2, 255, 255, 255, 255, 255, 231},
    {"black Screen: 1 gives 0", 2, 1, 1, 1, 1, 1, 0},
    {"hyper zarb: 230 gives 255", 3, 230, 230, 230, 230, 230, 255},
    {"hyper zarb: 231 wraps to 0", 3, 231, 231, 231, 231, 231, 0},
    {"hyper zarb: 255 wraps to 27", 3, 255, 255, 255, 255, 255, 27},
    {"cyclic: uniform gives black", 5, 77, 77, 77, 77, 77, 0},
    {"cyclic: 0 against 8 wraps to 248", 5, 0, 8, 8, 8, 8, 248},
    {"cyclic: mean leaves out the centre", 5, 100, 10, 20, 30, 40, 75},
    {"deep see: 255 against 0", 6, 255, 0, 0, 0, 0, 229},
    {"deep see: 0 against 255", 6, 0, 255, 255, 255, 255, 25},
    {"deep see: 100 against 90", 6, 100, 90, 90, 90, 90, 99},
    {"deep see: 90 against 100", 6, 90, 100, 100, 100, 100, 91},
    {"marbre: 0 against 10 wraps to 255", 7, 0, 10, 10, 10, 10, 255},
    {"marbre: 0 against 255 gives 231", 7, 0, 255, 255, 255, 255, 231},
    {"marbre: 0 against 5 truncates to 0", 7, 0, 5, 5, 5, 5, 0},
    {"marbre: 10 against 100 gives 0", 7, 10, 100, 100, 100, 100, 0},
};

TEST(EffectKernelTest, DocumentedExamples) {
  for (const GreyCase& c : kGreyCases) {
    const PackedColour n =
        EffectKernel(c.effect, Grey(c.p), Grey(c.r), Grey(c.l), Grey(c.d), Grey(c.u));
    EXPECT_EQ(n, Grey(c.expected)) << c.what;
  }
}

TEST(EffectKernelTest, ChannelsAreComputedSeparately) {
  // Red 10..50 averages to 30, green 1,1,1,1,0 to 0, blue 200 stays 200.
  const PackedColour p = PackColour(10, 1, 200), r = PackColour(20, 1, 200),
                     l = PackColour(30, 1, 200), d = PackColour(40, 1, 200),
                     u = PackColour(50, 0, 200);
  EXPECT_EQ(EffectKernel(0, p, r, l, d, u), PackColour(30, 0, 200));
  // Green averages to 0 and wraps to 255 when one is taken off; red 29 and blue 199 show that no
  // borrow reached a neighbouring channel.
  EXPECT_EQ(EffectKernel(1, p, r, l, d, u), PackColour(29, 255, 199));
}

TEST(EffectKernelTest, BlackAndWithGlasseRotatesTheChannels) {
  const PackedColour red = PackColour(255, 0, 0);
  const PackedColour blue = PackColour(0, 0, 255);
  EXPECT_EQ(EffectKernel(4, red, red, red, red, red), blue);
  EXPECT_EQ(EffectKernel(4, blue, blue, blue, blue, blue), PackColour(0, 255, 0));
  // Three different values fix the direction: red takes green, green takes blue and blue takes
  // red.
  const PackedColour mixed = PackColour(10, 20, 30);
  EXPECT_EQ(EffectKernel(4, mixed, mixed, mixed, mixed, mixed), PackColour(20, 30, 10));
}

TEST(EffectKernelTest, ResultsNeverSetTheTopByte) {
  const PackedColour white = Grey(255);
  for (int effect = 0; effect < kEffectCount; ++effect) {
    // Alternating white and black operands bring large differences and wraps, where a carry out of
    // the red channel would reach the top byte. The second call swaps the two.
    EXPECT_EQ(EffectKernel(effect, white, 0, white, 0, white) >> 24, 0u) << effect;
    EXPECT_EQ(EffectKernel(effect, 0, white, 0, white, 0) >> 24, 0u) << effect;
  }
}

TEST(EffectKernelTest, UnknownEffectReturnsTheCentre) {
  // Tries both sides of the valid range 0 to 7 and a value far outside it. The black neighbours
  // would darken the result if they were blended in.
  for (int effect : {-1, 8, 1000}) {
    EXPECT_EQ(EffectKernel(effect, PackColour(1, 2, 3), 0, 0, 0, 0), PackColour(1, 2, 3));
  }
}

TEST(EffectKernelTest, IntegerFormsEqualTheDoubleArithmeticForAllOperands) {
  // These two take a single average, so 256 values cover them; the pairs below need 65536. ASSERT
  // stops at the first mismatch instead of printing thousands.
  for (int average = 0; average <= 255; ++average) {
    ASSERT_EQ(kernel::BlackScreenInteger(average), kernel::BlackScreen(average)) << average;
    ASSERT_EQ(kernel::HyperZarbInteger(average), kernel::HyperZarb(average)) << average;
  }
  for (int centre = 0; centre <= 255; ++centre) {
    for (int mean = 0; mean <= 255; ++mean) {
      ASSERT_EQ(kernel::DeepSeaInteger(centre, mean), kernel::DeepSea(centre, mean))
          << centre << " " << mean;
      ASSERT_EQ(kernel::MarbreInteger(centre, mean), kernel::Marbre(centre, mean))
          << centre << " " << mean;
    }
  }
}

// When centre and mean are equal the two bounds meet, so the result must be exactly that level; a
// floating-point sum landing just under it would be truncated one too low and fail here.
TEST(EffectKernelTest, DeepSeaStaysBetweenCentreAndMean) {
  for (int centre = 0; centre <= 255; ++centre) {
    for (int mean = 0; mean <= 255; ++mean) {
      const int value = kernel::DeepSea(centre, mean);
      ASSERT_GE(value, std::min(centre, mean));
      ASSERT_LE(value, std::max(centre, mean));
    }
  }
}

}  // namespace
