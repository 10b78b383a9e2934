// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arith/arith.hpp"
#include "arith/primality.hpp"

namespace lcm {
namespace {

// Trial division runs through this many blocks of primes (up to 2657) before
// a primality test may cut it short: most numbers are done by then, far
// cheaper than a test. Both figures were tuned on numbers spread uniformly
// over the 31-bit range; timings are flat around them.
constexpr std::int32_t FIRST_PROOF_BLOCK = 12;

// A primality test costs about as much as this many blocks of trial division;
// it is only tried when at least that many would remain.
constexpr std::int32_t PROOF_COST = 75;

// Slot 18 holds 67: past it, what is left to test exceeds 67^2 > 61, as the
// primality test requires.
static_assert(FIRST_PROOF_BLOCK * DIVISOR_BLOCK > 18,
              "the primality test needs what is left above 61");
static_assert(DIVISOR_BLOCKS * DIVISOR_BLOCK >= TABLE_SLOTS - 1,
              "the blocks cover every table prime");

// Returns: a mask with bit i set when the prime in slot first + i divides
// left; 0 when none of the block does. All primes of the block are tested at
// once: as vector operations where the build found the compiler's vector
// extension, else as a branch-free loop that compilers may vectorise on their
// own.
std::uint32_t block_hits(const DivisorTable& divisors, std::int32_t first,
                         std::uint32_t left) {
  static_assert(DIVISOR_BLOCK <= 32, "a block's hits fit one 32-bit mask");
#if defined(LCM_HAVE_VECTOR_EXTENSION)
  // Eight lanes make one 256-bit operation, the widest of the AVX2 copy; a
  // block is tested as DIVISOR_BLOCK / 8 of them. Each lane keeps only its
  // own bit of the mask, so one fold of the lanes yields the whole mask.
  constexpr std::int32_t LANES = 8;
  static_assert(DIVISOR_BLOCK % LANES == 0);
  using Lanes [[gnu::vector_size(LANES * sizeof(std::uint32_t))]] = std::uint32_t;
  Lanes bits = {1U << 0, 1U << 1, 1U << 2, 1U << 3, 1U << 4, 1U << 5, 1U << 6, 1U << 7};
  Lanes hits{};
  for (std::int32_t part = first; part < first + DIVISOR_BLOCK; part += LANES) {
    Lanes inverse;
    Lanes limit;
    std::memcpy(&inverse, &divisors.inverse[part], sizeof inverse);
    std::memcpy(&limit, &divisors.limit[part], sizeof limit);
    hits |= (inverse * left <= limit) & bits;  // the lane's bit where its prime divides
    bits <<= LANES;
  }
  std::array<std::uint64_t, sizeof(Lanes) / sizeof(std::uint64_t)> words;
  std::memcpy(words.data(), &hits, sizeof hits);
  std::uint64_t mask = 0;
  for (const std::uint64_t word : words) mask |= word;
  return static_cast<std::uint32_t>(mask | mask >> 32);
#else
  std::uint32_t hits = 0;
  for (std::int32_t i = 0; i < DIVISOR_BLOCK; ++i) {
    hits |= static_cast<std::uint32_t>(left * divisors.inverse[first + i] <=
                                       divisors.limit[first + i])
            << i;
  }
  return hits;
#endif
}

}  // namespace

// Where the processor has AVX2, a second copy of factorize_into tests each
// eight primes of a block in one 256-bit operation; the loader picks the copy
// to use. The build enables this only where its probe of the same attribute
// succeeded.
#if defined(LCM_HAVE_TARGET_CLONES)
#define LCM_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LCM_VECTOR_CLONES
#endif

void build_divisor_table(const PrimeTable& table, DivisorTable& divisors) {
  for (std::size_t slot = 0; slot < divisors.inverse.size(); ++slot) {
    const std::uint32_t p =
        slot < TABLE_SLOTS - 1 ? static_cast<std::uint32_t>(table[slot]) : 0;
    if (p % 2 == 0) {
      divisors.inverse[slot] = 1;
      divisors.limit[slot] = 0;
      continue;
    }
    divisors.inverse[slot] = word_inverse(p);
    divisors.limit[slot] = std::numeric_limits<std::uint32_t>::max() / p;
  }
  for (std::size_t block = 0; block < DIVISOR_BLOCKS; ++block) {
    const auto p = static_cast<std::uint32_t>(table[block * DIVISOR_BLOCK]);
    divisors.first_square[block] = p * p;  // at most 46337^2 < 2^32
  }
  divisors.first_square[DIVISOR_BLOCKS] = std::numeric_limits<std::uint32_t>::max();
}

std::int32_t factorize(const PrimeTable& table, const DivisorTable& divisors,
                       FactorArray primes, FactorArray exponents,
                       std::int32_t value) {
  return factorize_into(table, divisors, primes.first<NUMBER_FACTOR_SLOTS>(),
                        exponents.first<NUMBER_FACTOR_SLOTS>(), value);
}

// The arrays' extent is fixed: passed as (pointer, size) pairs they measurably
// slowed the walk below.
LCM_VECTOR_CLONES
std::int32_t factorize_into(const PrimeTable& table, const DivisorTable& divisors,
                            NumberFactorArray primes, NumberFactorArray exponents,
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
    // Invariant: left is odd and has no prime factor below the first prime of
    // block. So once that prime's square exceeds left, left is 1 or a prime.
    // A block may test primes beyond the square root of left: such a prime
    // divides left only when it equals left, and is then found as the
    // remainder would have been. The entry after the last block ends the walk
    // at the latest.
    bool untested = true;
    for (std::int32_t block = 0; divisors.first_square[block] <= left; ++block) {
      const std::int32_t first = block * DIVISOR_BLOCK;
      if (std::uint32_t hits = block_hits(divisors, first, left); hits != 0) {
        // Dividing out one prime of the block leaves the others' hits valid:
        // they are distinct primes.
        for (; hits != 0; hits &= hits - 1) {
          const std::int32_t slot = first + std::countr_zero(hits);
          const std::uint32_t inverse = divisors.inverse[slot];
          const std::uint32_t limit = divisors.limit[slot];
          std::int32_t exponent = 0;
          do {
            left *= inverse;
            ++exponent;
          } while (left * inverse <= limit);
          emit(table[slot], exponent);
        }
        untested = true;
      }
      if (block >= FIRST_PROOF_BLOCK && untested) {
        untested = false;
        const std::int32_t ahead = std::min(block + PROOF_COST, DIVISOR_BLOCKS);
        if (left >= divisors.first_square[ahead] && is_prime_odd(left)) break;
      }
    }
    if (left > 1) emit(static_cast<std::int32_t>(left), 1);
  }
  primes[count] = 0;
  exponents[count] = 0;
  return count;
}

}  // namespace lcm
