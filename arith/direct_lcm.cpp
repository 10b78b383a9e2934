// SPDX-License-Identifier: MIT
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "arith/arith.hpp"

namespace lcm {

std::int32_t gcd(std::int32_t a, std::int32_t b) {
  // Binary gcd on the absolute values: shifts and subtractions instead of a
  // chain of divisions. Both are below 2^31, so they fit 32 unsigned bits.
  auto x = static_cast<std::uint32_t>(a < 0 ? -a : a);
  auto y = static_cast<std::uint32_t>(b < 0 ? -b : b);
  if (x == 0 || y == 0) return static_cast<std::int32_t>(x | y);
  const int shared_twos = std::countr_zero(x | y);
  x >>= std::countr_zero(x);
  // Invariant: x is odd, and gcd(x, y) times 2^shared_twos is the answer.
  do {
    y >>= std::countr_zero(y);
    if (x > y) std::swap(x, y);
    y -= x;
  } while (y != 0);
  return static_cast<std::int32_t>(x << shared_twos);
}

std::int32_t direct_lcm(std::int32_t a, std::int32_t b) {
  if (a % b == 0) {
    return a;
  }
  if (b % a == 0) {
    return b;
  }
  // Both products below take the smaller number as one factor, so when it
  // reaches INPUT_LIMIT the guard refuses whatever the gcd is.
  if (std::min(a, b) >= INPUT_LIMIT) {
    return 0;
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
