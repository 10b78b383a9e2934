// SPDX-License-Identifier: MIT
#include "arith/primality.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "arith/strong_pseudoprimes.hpp"

namespace lcm {
namespace {

#if defined(LCM_HAVE_UINT128)
__extension__ using Product128 = unsigned __int128;
#endif

// Montgomery reduction modulo an odd n < 2^31: reduce(t) is congruent to
// t / R, and products need no division. R is 2^64 where the compiler has a
// 128-bit product, else 2^32. Nothing here converts into or out of the
// Montgomery form, which would take a division: the test below only ever
// compares two values that carry the same power of R.
struct Montgomery {
#if defined(LCM_HAVE_UINT128)
  using Word = std::uint64_t;
#else
  using Word = std::uint32_t;
#endif
  std::uint32_t n;
  Word minus_inverse;  // -n^-1 mod R

  explicit Montgomery(std::uint32_t modulus)
      : n(modulus), minus_inverse(0 - word_inverse<Word>(modulus)) {}

  // The leading bits of an exponent that may be taken at once as a plain
  // power of 2, x = 2^e below 2^(2^LEADING_BITS): reduce must accept x^2 * 2.
#if defined(LCM_HAVE_UINT128)
  static constexpr int LEADING_BITS = 5;  // x <= 2^31: x^2 * 2 <= 2^63 < 2^64
#else
  static constexpr int LEADING_BITS = 4;  // x <= 2^15: x^2 * 2 <= 2^31 < n * 2^32
#endif

#if defined(LCM_HAVE_UINT128)
  // Returns: t / R mod n, in [1, n], for 0 < t < 2^64. t + m * n is a
  // multiple of R; its high word is that of m * n, plus the carry of the low
  // words, which is 1 as t is not 0.
  std::uint32_t reduce(std::uint64_t t) const {
    const std::uint64_t m = t * minus_inverse;
    return static_cast<std::uint32_t>((Product128{m} * n) >> 64) + 1;
  }
#else
  // Returns: t / R mod n, below n, for t < n * R. With n < 2^31, t + m * n <
  // 2^64.
  std::uint32_t reduce(std::uint64_t t) const {
    const std::uint32_t m = static_cast<std::uint32_t>(t) * minus_inverse;
    const auto r = static_cast<std::uint32_t>((t + std::uint64_t{m} * n) >> 32);
    return r >= n ? r - n : r;
  }
#endif
};

// The composites that pass the test to base 2 are few below 2^31, so they are
// looked up rather than ruled out by further bases. An open-addressed set,
// under half full, finds or misses one in a probe or two.
constexpr int SET_BITS = 12;
constexpr std::uint32_t SET_MASK = (1U << SET_BITS) - 1;
static_assert(BASE_TWO_PSEUDOPRIMES.size() < SET_MASK, "the set keeps an empty slot to end a probe");

constexpr std::uint32_t set_slot(std::uint32_t n) {
  return (n * 0x9E3779B1U) >> (32 - SET_BITS);  // Fibonacci hashing
}

constexpr std::array<std::uint32_t, SET_MASK + 1> PSEUDOPRIME_SET = [] {
  std::array<std::uint32_t, SET_MASK + 1> set{};
  for (const std::uint32_t n : BASE_TWO_PSEUDOPRIMES) {
    std::uint32_t slot = set_slot(n);
    while (set[slot] != 0) slot = (slot + 1) & SET_MASK;
    set[slot] = n;
  }
  return set;
}();

bool is_listed_pseudoprime(std::uint32_t n) {
  for (std::uint32_t slot = set_slot(n); PSEUDOPRIME_SET[slot] != 0; slot = (slot + 1) & SET_MASK) {
    if (PSEUDOPRIME_SET[slot] == n) return true;
  }
  return false;
}

}  // namespace

bool is_prime_odd(std::uint32_t n) {
  const Montgomery form(n);
  const int twos = std::countr_zero(n - 1);
  const std::uint32_t odd_part = (n - 1) >> twos;

  // 2^odd_part, as x with x = 2^odd_part * y (mod n): both start as plain
  // numbers, x = 2^e for e the leading bits of odd_part (as many as keep x^2 *
  // 2 within what reduce accepts), y = 1. Each further bit squares both and
  // reduces them, so that both gain the same power of 1/R, and doubles x
  // where the bit is set: a shift of its square before the reduction. So the
  // chain costs no division, and for the leading bits no multiplication. At
  // least one bit is left to the chain, which brings x and y below n.
  const int length = 32 - std::countl_zero(odd_part);
  const int chain = std::max(length - Montgomery::LEADING_BITS, 1);
  std::uint32_t x = 1U << (odd_part >> chain);
  std::uint32_t y = 1;
  // Invariant: x = 2^(odd_part >> (bit + 1)) * y (mod n), and neither is a
  // multiple of n, as 2 and R are units. So after a reduction both lie in
  // [1, n - 1] for either R, and x + y does not overflow.
  for (int bit = chain - 1; bit >= 0; --bit) {
    x = form.reduce((std::uint64_t{x} * x) << ((odd_part >> bit) & 1U));
    y = form.reduce(std::uint64_t{y} * y);
  }
  // 2 must show 1 at once (x = y), or -1 (x + y = n) within the next twos - 1
  // squarings.
  bool witness = x != y && x + y != n;
  for (int i = 1; i < twos && witness; ++i) {
    x = form.reduce(std::uint64_t{x} * x);
    y = form.reduce(std::uint64_t{y} * y);
    witness = x + y != n;
  }
  return !witness && !is_listed_pseudoprime(n);
}

}  // namespace lcm
