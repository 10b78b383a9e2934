#include <cstdint>

#include "arith/arith.hpp"

namespace lcm {

std::int32_t gcd(std::int32_t a, std::int32_t b) {
  std::int32_t large = a < 0 ? -a : a;
  std::int32_t small = b < 0 ? -b : b;
  if (small > large) {
    const std::int32_t swapped = small;
    small = large;
    large = swapped;
  }
  // Euclid: gcd(large, small) is unchanged by each step and small shrinks.
  while (small != 0) {
    const std::int32_t remainder = large % small;
    large = small;
    small = remainder;
  }
  return large;
}

std::int32_t direct_lcm(std::int32_t a, std::int32_t b) {
  if (a % b == 0) {
    return a;
  }
  if (b % a == 0) {
    return b;
  }
  const std::int32_t g = gcd(a, b);
  // Both factors of each product stay below INPUT_LIMIT, so the product is at
  // most 46339 * 46339 < 2^31 - 1 and cannot overflow.
  if (b > a) {
    const std::int32_t q = b / g;
    if (a < INPUT_LIMIT && q < INPUT_LIMIT) {
      return a * q;
    }
  }
  const std::int32_t p = a / g;
  if (p < INPUT_LIMIT && b < INPUT_LIMIT) {
    return p * b;
  }
  return 0;
}

}  // namespace lcm
