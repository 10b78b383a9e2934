// SPDX-License-Identifier: MIT
// The factor base: -1, 2 and the odd primes p for which k N is a square
// modulo p (only those divide values of the polynomials), each with a
// square root of k N modulo p and its logarithm; and the threshold that a
// value's logarithms must reach to be worth splitting.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"
#include "modular/modular.hpp"

namespace lcm::sieve {
namespace {

// Returns: the factor base's size for k N of bits bits, interpolated
// between SIZE_ROWS.
std::size_t base_size_for(int bits) {
  for (std::size_t i = 1; i < std::size(SIZE_ROWS); ++i) {
    if (bits <= SIZE_ROWS[i].bits) {
      const SizeRow& low = SIZE_ROWS[i - 1];
      const SizeRow& high = SIZE_ROWS[i];
      const int span = high.bits - low.bits;
      const int into = std::max(0, bits - low.bits);
      return low.primes + (high.primes - low.primes) * static_cast<std::size_t>(into) /
                              static_cast<std::size_t>(span);
    }
  }
  LCM_FAIL("k N has at most 135 bits, within the table's last row");
}

// k N below 2^128 times a multiplier below 2^7.
static_assert(SIZE_ROWS[std::size(SIZE_ROWS) - 1].bits >= 135, "the rows reach every k N");

// Returns: whether the odd p is prime, by trial division: the base's
// primes stay below 2^14, each tested once a round.
bool is_small_prime(std::uint32_t p) {
  for (std::uint32_t d = 3; d * d <= p; d += 2) {
    if (p % d == 0) return false;
  }
  return true;
}

// Returns: log2 x rounded to the nearest whole number.
std::uint8_t rounded_log2(std::uint64_t x) {
  const int k = std::bit_width(x) - 1;
  // x >= 2^(k + 1/2) exactly when x^2 >= 2^(2k + 1).
  const U128 square = multiply_words(x, x);
  return static_cast<std::uint8_t>(square >= (U128(1) << (2 * k + 1)) ? k + 1 : k);
}

}  // namespace

U128 KN::less_divided(U128 square, std::uint64_t divisor) const {
  // Three words less the square, then divided a word at a time from the top.
  const U128 low = value.low - square;
  const std::uint64_t borrow = low > value.low ? 1 : 0;
  const U128 high = value.high - U128(borrow);
  LCM_EXPECT(high.high == 0, "k N below 2^192");
  const std::uint64_t words[3] = {high.low, low.high, low.low};
  std::uint64_t remainder = 0;
  std::uint64_t quotient[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Division<std::uint64_t> step = divide(U128(remainder, words[i]), divisor);
    quotient[i] = step.quotient.low;
    remainder = step.remainder;
    LCM_EXPECT(step.quotient.high == 0, "a partial quotient within a word");
  }
  LCM_EXPECT(remainder == 0 && quotient[0] == 0, "an exact quotient below 2^128");
  return U128(quotient[1], quotient[2]);
}

U128 build_factor_base(U128 n, std::uint32_t k, FactorBase& base, double scale) {
  LCM_EXPECT(scale >= 1 && scale <= 4, "a base of one to four times its row");
  base.n = n;
  base.kn = KN(n, k);
  const auto size = static_cast<std::size_t>(
      static_cast<double>(base_size_for(base.kn.bit_width())) * scale);
  base.primes.clear();
  base.primes.push_back(base_prime(1, 0, 0));  // -1
  base.primes.push_back(base_prime(2, 1, 1));
  // Ends: there are primes enough with either residue character.
  for (std::uint32_t p = 3; base.primes.size() < size; p += 2) {
    if (!is_small_prime(p)) continue;
    const std::uint64_t r = base.kn.mod(p);
    if (r == 0) {
      // A prime of k, or of N, which then is the factor.
      if (mod_small(n, p) == 0) return U128(p);
      base.primes.push_back(base_prime(p, 0, rounded_log2(p)));
      continue;
    }
    if (power_mod(r, (p - 1) / 2, p) != 1) continue;
    base.primes.push_back(
        base_prime(p, static_cast<std::uint32_t>(sqrt_mod(r, p)), rounded_log2(p)));
  }
  const std::uint64_t largest = base.primes.back().p;
  // The polynomials' products of two residues stay below 2^32.
  LCM_EXPECT(largest < (1U << 16), "the base's primes below 2^16");
  base.large_bound = std::min<std::uint64_t>(largest * LARGE_PRIME_FACTOR, largest * largest);
  // |Q(x)| is about M sqrt(k N / 2) over most of the interval; what the
  // sieve adds must come within the large primes' logarithm, and the
  // small unsieved primes' share, of it.
  const double typical = log2_of(HALF_WIDTH) + base.kn.bit_width() / 2.0 - 0.5;
  const double allowance = log2_of(static_cast<double>(base.large_bound)) + SMALL_PRIMES_ALLOWANCE;
  base.threshold = static_cast<std::uint8_t>(std::max(1.0, typical - allowance));
  return 0;
}

}  // namespace lcm::sieve
