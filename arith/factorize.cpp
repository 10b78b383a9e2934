#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "arith/arith.hpp"
#include "arith/primality.hpp"

namespace lcm {
namespace {

// Trial division runs through this many table slots before a primality test
// may cut it short: most numbers are done by then, far cheaper than a test.
constexpr std::int32_t FIRST_PROOF_SLOT = 48;

// A primality test costs about as much as this many trial divisions; it is
// only tried when at least that many would remain.
constexpr std::int32_t PROOF_COST = 400;

static_assert(FIRST_PROOF_SLOT > 18, "the test needs what is left above 61");

}  // namespace

void build_divisor_table(const PrimeTable& table, DivisorTable& divisors) {
  for (std::size_t slot = 0; slot < divisors.size(); ++slot) {
    const auto p = static_cast<std::uint32_t>(table[slot]);
    if (p == 0) {
      divisors[slot] = {0, 0, std::numeric_limits<std::uint32_t>::max()};
      continue;
    }
    // Newton's iteration doubles the correct low bits of the inverse each
    // step; an odd p is its own inverse modulo 8 (3 bits): 3, 6, 12, 24, 48.
    std::uint32_t inverse = p;
    for (int i = 0; i < 4; ++i) inverse *= 2 - p * inverse;
    divisors[slot] = {p % 2 == 1 ? inverse : 0,
                      std::numeric_limits<std::uint32_t>::max() / p, p * p};
  }
}

std::int32_t factorize(const PrimeTable& table, const DivisorTable& divisors,
                       FactorArray primes, FactorArray exponents,
                       std::int32_t value) {
  std::int32_t count = 0;
  const auto emit = [&](std::int32_t prime, std::int32_t exponent) {
    primes[count] = prime;
    exponents[count] = exponent;
    ++count;
  };
  if (value > 1) {
    auto left = static_cast<std::uint32_t>(value);
    const int twos = std::countr_zero(left);
    if (twos > 0) {
      emit(2, twos);
      left >>= twos;
    }
    // Invariant: left has no prime factor below table[slot]. So once
    // table[slot]^2 exceeds it, left is 1 or a prime; the last slot's square
    // exceeds every 31-bit value, which ends the walk there at the latest.
    bool untested = true;
    std::int32_t slot = 1;
    for (; divisors[slot].square <= left; ++slot) {
      const Divisor& d = divisors[slot];
      if (left * d.inverse <= d.limit) {
        std::int32_t exponent = 0;
        do {
          left *= d.inverse;
          ++exponent;
        } while (left * d.inverse <= d.limit);
        emit(table[slot], exponent);
        untested = true;
      }
      if (slot >= FIRST_PROOF_SLOT && untested) {
        untested = false;
        const std::int32_t ahead = std::min(slot + PROOF_COST, TABLE_SLOTS - 1);
        if (left >= divisors[ahead].square && is_prime_odd(left)) break;
      }
    }
    if (left > 1) emit(static_cast<std::int32_t>(left), 1);
  }
  primes[count] = 0;
  exponents[count] = 0;
  return count;
}

}  // namespace lcm
