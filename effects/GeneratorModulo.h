// r mod d for the generator's numbers (0 ... 32767) without a division: the
// effect steps take two of them per step, and a division costs more than
// the rest of the position.
#pragma once

#include <cstdint>

// With 2^l >= d and m = ceil(2^(15+l) / d), floor(r m / 2^(15+l)) is
// floor(r / d) for every r below 2^15: the error, r (m d - 2^(15+l)) /
// (d 2^(15+l)), stays below 1/d.
class GeneratorModulo {
 public:
  // 1 <= divisor <= 2^31.
  explicit GeneratorModulo(uint32_t divisor) : divisor_(divisor) {
    int l = 0;
    while ((uint64_t{1} << l) < divisor) ++l;
    shift_ = 15 + l;
    multiplier_ = ((uint64_t{1} << shift_) + divisor - 1) / divisor;
  }
  // r % divisor, for 0 <= r <= 32767.
  uint32_t operator()(uint32_t r) const {
    const uint32_t quotient = static_cast<uint32_t>((r * multiplier_) >> shift_);
    return r - quotient * divisor_;
  }

 private:
  uint32_t divisor_;
  uint64_t multiplier_;
  int shift_;
};
