// SPDX-License-Identifier: MIT
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "arith/arith.hpp"

namespace lcm {

namespace {

// Returns: the greatest common divisor of x and y.
// Preconditions: x > 0, y > 0, both below 2^31.
// Binary gcd: shifts and subtractions instead of a chain of divisions. Each
// step keeps the smaller number and the distance between the two, taken as
// std::min and absolute value rather than by a branch on which is larger:
// that branch is a coin toss, and its mispredictions cost more than the
// work. A lone std::min of two registers compiles to a conditional move.
std::uint32_t positive_gcd(std::uint32_t x, std::uint32_t y) {
  const int shared_twos = std::countr_zero(x | y);
  y >>= std::countr_zero(y);
  int x_twos = std::countr_zero(x);
  // Invariant: y is odd, and gcd(x, y) times 2^shared_twos is the answer;
  // x_twos is the number of trailing zeros of x. Both stay below 2^31, so
  // their difference fits a signed 32-bit value.
  while (x != 0) {
    x >>= x_twos;
    const std::int32_t distance = static_cast<std::int32_t>(y) - static_cast<std::int32_t>(x);
    x_twos = std::countr_zero(static_cast<std::uint32_t>(distance));
    y = std::min(x, y);
    x = static_cast<std::uint32_t>(distance < 0 ? -distance : distance);
  }
  return y << shared_twos;
}

}  // namespace

std::int32_t gcd(std::int32_t a, std::int32_t b) {
  // Both absolute values are below 2^31, so they fit 32 unsigned bits.
  const auto x = static_cast<std::uint32_t>(a < 0 ? -a : a);
  const auto y = static_cast<std::uint32_t>(b < 0 ? -b : b);
  if (x == 0 || y == 0) return static_cast<std::int32_t>(x | y);
  return static_cast<std::int32_t>(positive_gcd(x, y));
}

std::int32_t direct_lcm(std::int32_t a, std::int32_t b) {
  // One of the two divides the other exactly when the smaller one divides
  // the larger, and the answer is then the larger: a when b divides a, b when
  // a divides b (the larger of the two either way).
  // Which of the two is smaller is a coin toss: chosen by a mask, which
  // compilers keep, rather than by std::min and std::max together, which GCC
  // turned into a branch here (unlike the gcd's lone std::min).
  const std::int32_t b_smaller = -static_cast<std::int32_t>(b < a);  // all ones or zero
  const std::int32_t smaller = a ^ ((a ^ b) & b_smaller);
  const std::int32_t larger = a ^ b ^ smaller;
  // Otherwise the answer is the smaller times larger / gcd, which the guard
  // refuses whenever the smaller reaches INPUT_LIMIT, whatever the gcd is:
  // such pairs need one division, and no gcd.
  if (smaller >= INPUT_LIMIT) {
    return larger % smaller == 0 ? larger : 0;
  }
  const auto g = static_cast<std::int32_t>(positive_gcd(static_cast<std::uint32_t>(smaller),
                                                        static_cast<std::uint32_t>(larger)));
  if (g == smaller) {
    return larger;  // the smaller divides the larger
  }
  // Both factors stay below INPUT_LIMIT, so the product is at most
  // 46339 * 46339 < 2^31 - 1 and cannot overflow.
  const std::int32_t quotient = larger / g;
  return quotient < INPUT_LIMIT ? smaller * quotient : 0;
}

std::int64_t exact_lcm(std::int32_t a, std::int32_t b) {
  // a / gcd and b are both below 2^31, so their product is below 2^62.
  return std::int64_t{a / gcd(a, b)} * b;
}

}  // namespace lcm
