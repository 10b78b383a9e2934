// SPDX-License-Identifier: MIT
#include "arith/primality.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "lcm_config.hpp"

#include "arith/strong_pseudoprimes.hpp"
#include "base/word_inverse.hpp"

namespace lcm {
namespace {

#if LCM_HAVE_UINT128
__extension__ using Product128 = unsigned __int128;
#endif

// Montgomery arithmetic modulo an odd n < 2^31: square(x) is congruent to
// x^2 / R, and products need no division. Nothing here converts into or out
// of the Montgomery form, which would take a division: the test below only
// ever compares two values that carry the same power of R.
struct Montgomery {
#if LCM_HAVE_UINT128
  // R = 2^64. Residues lie in [1, n]; the test's never reach n, as it only
  // squares and doubles units.
  using Residue = std::uint32_t;
  std::uint32_t n;
  std::uint64_t minus_inverse;  // -n^-1 mod R

  explicit Montgomery(std::uint32_t modulus)
      : n(modulus), minus_inverse(0 - word_inverse<std::uint64_t>(modulus)) {}

  // The leading bits of an exponent that may be taken at once as a plain
  // power of 2, x = 2^e below 2^(2^LEADING_BITS): square must accept it.
  static constexpr int LEADING_BITS = 5;  // x <= 2^31: x^2 * 2 <= 2^63 < R

  // Returns: x^2 * 2^double_it / R mod n, in [1, n], for x^2 * 2^double_it
  // in (0, R). t + m * n is a multiple of R; its high word is that of m * n,
  // plus the carry of the low words, which is 1 as t is not 0.
  Residue square(Residue x, std::uint32_t double_it = 0) const {
    const std::uint64_t t = (std::uint64_t{x} * x) << double_it;
    const std::uint64_t m = t * minus_inverse;
    return static_cast<std::uint32_t>((Product128{m} * n) >> 64) + 1;
  }

  // Returns: x mod n, for a residue that is not a multiple of n.
  std::uint32_t least(Residue x) const { return x; }
#else
  // R = 2^32. Residues are kept signed, in (-n, n): the reduction subtracts,
  // and its result then needs no correction.
  using Residue = std::int64_t;
  std::uint32_t n;
  std::uint32_t inverse;  // n^-1 mod R

  explicit Montgomery(std::uint32_t modulus) : n(modulus), inverse(word_inverse(modulus)) {}

  static constexpr int LEADING_BITS = 4;  // x <= 2^15: x^2 * 2 <= 2^31 < n * R

  // Returns: x^2 * 2^double_it / R mod n, in (-n, n), for x^2 * 2^double_it
  // below n * R, as it is for x in (-n, n) (2 n^2 < n * R). With t that
  // product and m = t / n mod R, t - m * n is a multiple of R in (-n * R,
  // n * R).
  Residue square(Residue x, std::uint32_t double_it = 0) const {
    const std::uint64_t t = static_cast<std::uint64_t>(x * x) << double_it;
    const std::uint32_t m = static_cast<std::uint32_t>(t) * inverse;
    return static_cast<std::int64_t>(t - std::uint64_t{m} * n) >> 32;
  }

  // Returns: x mod n, in [0, n).
  std::uint32_t least(Residue x) const {
    return static_cast<std::uint32_t>(x) + (x < 0 ? n : 0);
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
  // numbers, x = 2^e for e the leading bits of odd_part (as many as square
  // accepts), y = 1. Each further bit squares both, so that both gain the
  // same power of 1/R, and doubles x where the bit is set: a shift of its
  // square before the reduction. So the chain costs no division, and for the
  // leading bits no multiplication. At least one bit is left to the chain,
  // which brings x and y within the residues' range.
  const int length = 32 - std::countl_zero(odd_part);
  const int chain = std::max(length - Montgomery::LEADING_BITS, 1);
  Montgomery::Residue x = Montgomery::Residue{1} << (odd_part >> chain);
  Montgomery::Residue y = 1;
  // Invariant: x = 2^(odd_part >> (bit + 1)) * y (mod n), and neither is a
  // multiple of n, as 2 and R are units.
  for (int bit = chain - 1; bit >= 0; --bit) {
    x = form.square(x, (odd_part >> bit) & 1U);
    y = form.square(y);
  }
  // 2 must show 1 at once (x = y), or -1 (x + y = n) within the next twos - 1
  // squarings.
  bool witness = form.least(x) != form.least(y) && form.least(x) + form.least(y) != n;
  for (int i = 1; i < twos && witness; ++i) {
    x = form.square(x);
    y = form.square(y);
    witness = form.least(x) + form.least(y) != n;
  }
  return !witness && !is_listed_pseudoprime(n);
}

}  // namespace lcm
