// The division-free remainder behind every step's position: exact for every
// number the generator gives and every divisor a region can have.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/GeneratorModulo.h"

namespace {

TEST(GeneratorModuloTest, EqualsTheRemainderForEveryGeneratorNumber) {
  std::vector<uint32_t> divisors;
  for (uint32_t d = 1; d <= 2048; ++d) divisors.push_back(d);
  for (uint32_t d :
       {1023u,  1365u,  1439u,    1919u,          2159u,       2559u,       3839u,
        7679u,  16383u, 32766u,   32767u,         32768u,      32769u,      65535u,
        65536u, 99999u, 1u << 20, (1u << 20) + 1, 2147483646u, 2147483647u, 2147483648u}) {
    divisors.push_back(d);
  }
  for (uint32_t d : divisors) {
    const GeneratorModulo modulo(d);
    for (uint32_t r = 0; r <= 32767; ++r) {
      ASSERT_EQ(modulo(r), r % d) << r << " mod " << d;
    }
  }
}

}  // namespace
