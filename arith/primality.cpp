// SPDX-License-Identifier: MIT
#include "arith/primality.hpp"

#include <array>
#include <bit>
#include <cstdint>

#include "arith/strong_pseudoprimes.hpp"

namespace lcm {
namespace {

#if defined(LCM_HAVE_UINT128)
__extension__ using Product128 = unsigned __int128;
#endif

// Arithmetic modulo an odd n < 2^31 in Montgomery form: x stands for x * R mod
// n, and products need no division. R is 2^64 where the compiler has a 128-bit
// product: any t below 2^64 then reduces, and a result need not be brought
// below n: it lies in [0, n], where n stands for 0, and the products of two
// such values are below 2^62. Else R is 2^32, and results lie below n.
struct Montgomery {
#if defined(LCM_HAVE_UINT128)
  using Word = std::uint64_t;
#else
  using Word = std::uint32_t;
#endif
  std::uint32_t n;
  Word minus_inverse;  // -n^-1 mod R
  std::uint32_t one;   // R mod n, which is (R - n) mod n

  explicit Montgomery(std::uint32_t modulus)
      : n(modulus),
        minus_inverse(0 - inverse(modulus)),
        one(static_cast<std::uint32_t>((0 - Word{modulus}) % modulus)) {}

  // Returns: odd^-1 mod R. One Newton step takes the 32-bit inverse to 64 bits.
  static Word inverse(std::uint32_t odd) {
    const Word low = word_inverse(odd);
    return low * (2 - odd * low);
  }

#if defined(LCM_HAVE_UINT128)
  // Returns: t / R mod n, in [0, n], for any t < 2^64. t + m * n is a multiple
  // of R; its high word is that of m * n, plus the carry of the low words,
  // which is 1 unless t is 0.
  std::uint32_t reduce(std::uint64_t t) const {
    const std::uint64_t m = t * minus_inverse;
    const auto high = static_cast<std::uint64_t>((Product128{m} * n) >> 64);
    return static_cast<std::uint32_t>(high + (t != 0 ? 1 : 0));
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

  std::uint32_t multiply(std::uint32_t a, std::uint32_t b) const {
    return reduce(std::uint64_t{a} * b);
  }

  // Returns: 2a mod n, for a < n.
  std::uint32_t twice(std::uint32_t a) const {
    const std::uint32_t sum = a + a;  // below 2^32, as n < 2^31
    return sum >= n ? sum - n : sum;
  }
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
  const std::uint32_t minus_one = n - form.one;
  const int twos = std::countr_zero(n - 1);
  const std::uint32_t odd_part = (n - 1) >> twos;

  // 2^odd_part from the top bit down: x starts as 2 for the top bit, each
  // further bit squares, and a set bit also doubles. The doubling is a shift
  // of the square before its reduction: with x <= n, x^2 * 2 <= 2 n^2, below
  // n * 2^32 and 2^63, which reduce accepts for either R. So the chain costs
  // one multiplication per bit.
  std::uint32_t x = form.twice(form.one);
  for (int bit = 30 - std::countl_zero(odd_part); bit >= 0; --bit) {
    x = form.reduce((std::uint64_t{x} * x) << ((odd_part >> bit) & 1U));
  }
  // 2 must show 1 at once, or -1 within the next twos - 1 squarings.
  bool witness = x != form.one && x != minus_one;
  for (int i = 1; i < twos && witness; ++i) {
    x = form.multiply(x, x);
    witness = x != minus_one;
  }
  return !witness && !is_listed_pseudoprime(n);
}

}  // namespace lcm
