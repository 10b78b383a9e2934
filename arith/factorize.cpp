// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "lcm_config.hpp"

#include "arith/arith.hpp"
#include "arith/primality.hpp"
#include "base/word_inverse.hpp"
#include "arith/ways/avx2.hpp"
#include "arith/ways/avx512.hpp"
#include "arith/ways/block_test.hpp"
#include "arith/ways/plain.hpp"
#include "arith/ways/sse2.hpp"
#include "arith/ways/vector.hpp"

namespace lcm {

static_assert(DIVISOR_BLOCKS * DIVISOR_BLOCK >= TABLE_SLOTS - 1,
              "the blocks cover every table prime");

void build_divisor_table(const PrimeTable& table, DivisorTable& divisors) {
  for (std::size_t slot = 0; slot < divisors.inverse.size(); ++slot) {
    const std::uint32_t p =
        slot < TABLE_SLOTS - 1 ? static_cast<std::uint32_t>(table[slot]) : 0;
    if (p % 2 == 0) {
      divisors.inverse[slot] = 1U << 31;
      divisors.limit[slot] = 0;
    } else {
      divisors.inverse[slot] = word_inverse(p);
      divisors.limit[slot] = std::numeric_limits<std::uint32_t>::max() / p;
    }
    divisors.inverse_low[slot] = static_cast<std::uint16_t>(divisors.inverse[slot]);
    divisors.inverse_high[slot] = static_cast<std::uint16_t>(divisors.inverse[slot] >> 16);
    divisors.limit_high[slot] = static_cast<std::uint16_t>(divisors.limit[slot] >> 16);
  }
  for (std::size_t block = 0; block < DIVISOR_BLOCKS; ++block) {
    const auto p = static_cast<std::uint32_t>(table[block * DIVISOR_BLOCK]);
    divisors.first_square[block] = p * p;  // at most 46337^2 < 2^32
  }
  divisors.first_square[DIVISOR_BLOCKS] = std::numeric_limits<std::uint32_t>::max();
}

void build_factor_tables(FactorTables& tables, DivisionWay way) {
  build_prime_table(tables.primes);
  build_divisor_table(tables.primes, tables.divisors);
  tables.way = way;
}

void build_factor_tables(FactorTables& tables) {
  build_factor_tables(tables, runnable_division_ways().ways[0]);
}

std::int32_t factorize(const FactorTables& tables, FactorArray primes,
                       FactorArray exponents, std::int32_t value) {
  return factorize_into(tables, primes.first<NUMBER_FACTOR_SLOTS>(),
                        exponents.first<NUMBER_FACTOR_SLOTS>(), value);
}

namespace {

// Trial division by blocks of primes, each block tested by Blocks::hits.
// The arrays' extent is fixed: passed as (pointer, size) pairs they measurably
// slowed the walk below.
template <BlockTest Blocks>
std::int32_t factorize_with(const FactorTables& tables, NumberFactorArray primes,
                                 NumberFactorArray exponents, std::int32_t value) {
  const DivisorTable& divisors = tables.divisors;
  // The primality test needs what is left odd and above 2: it is tested only
  // when at least the square of a block's first prime.
  std::int32_t count = 0;
  const auto emit = [&](std::int32_t prime, std::int32_t exponent) {
    primes[count] = prime;
    exponents[count] = exponent;
    ++count;
  };
  if (value > 1) {
    auto left = static_cast<std::uint32_t>(value);
    // Half of all numbers are even: written in any case, and counted only
    // when there are twos, the entry costs no branch on a coin toss.
    const int twos = std::countr_zero(left);
    primes[0] = 2;
    exponents[0] = twos;
    count = twos > 0 ? 1 : 0;
    left >>= twos;
    // Invariant: left is odd and has no prime factor below the first prime of
    // block. So once that prime's square exceeds left, left is 1 or a prime.
    // A block may test primes beyond the square root of left: such a prime
    // divides left only when it equals left, and is then found as the
    // remainder would have been. The entry after the last block ends the walk
    // at the latest.
    // Blocks::STEP blocks are tested at a time, with one mask for them all.
    bool untested = true;
    for (std::int32_t block = 0; divisors.first_square[block] <= left; block += Blocks::STEP) {
      const std::int32_t first = block * DIVISOR_BLOCK;
      if (auto hits = Blocks::hits(divisors, first, left); hits != 0) {
        // Dividing out one prime of the block leaves the others' hits valid:
        // they are distinct primes.
        // Each candidate is confirmed by the first test of its division
        // loop: the ways that find candidates by half a test leave it to
        // this loop rather than run a loop of their own.
        bool divided = false;
        for (; hits != 0; hits &= hits - 1) {
          const std::int32_t slot = first + std::countr_zero(hits);
          const std::uint32_t inverse = divisors.inverse[slot];
          const std::uint32_t limit = divisors.limit[slot];
          std::int32_t exponent = 0;
          while (left * inverse <= limit) {
            left *= inverse;
            ++exponent;
          }
          if (exponent > 0) {
            emit(tables.primes[slot], exponent);
            divided = true;
          }
        }
        untested |= divided;
      }
      if (block >= Blocks::FIRST_PROOF_BLOCK && untested) {
        untested = false;
        const std::int32_t ahead = std::min(block + Blocks::PROOF_COST, DIVISOR_BLOCKS);
        if (left >= divisors.first_square[ahead] && is_prime_odd(left)) break;
      }
    }
    if (left > 1) emit(static_cast<std::int32_t>(left), 1);
  }
  primes[count] = 0;
  exponents[count] = 0;
  return count;
}

#if LCM_HAVE_X86_DISPATCH
// The copies are flattened, so that the walk and its block test are compiled
// together for the copy's instruction set.
[[gnu::target("avx512f,avx512bw,avx512vl"), gnu::flatten]] std::int32_t factorize_avx512(
    const FactorTables& tables, NumberFactorArray primes, NumberFactorArray exponents,
    std::int32_t value) {
  return factorize_with<Avx512Blocks>(tables, primes, exponents, value);
}

[[gnu::target("avx2"), gnu::flatten]] std::int32_t factorize_avx2(
    const FactorTables& tables, NumberFactorArray primes, NumberFactorArray exponents,
    std::int32_t value) {
  return factorize_with<Avx2Blocks>(tables, primes, exponents, value);
}
#endif

using Factorizer = std::int32_t (*)(const FactorTables&, NumberFactorArray, NumberFactorArray,
                                    std::int32_t);
struct Way {
  DivisionWay way;
  bool (*runs_here)();
  Factorizer factorize;
};

// Returns: the entry of WAYS for Blocks, factorising by factorize (a copy
// compiled for Blocks' instruction set) or else by the walk as built.
template <BlockTest Blocks>
constexpr Way way_of(Factorizer factorize = factorize_with<Blocks>) {
  return {Blocks::WAY, Blocks::runs_here, factorize};
}

// Every way this build has, in the order of choice: the first that the
// processor runs is the program's. The others stay to be compared with it.
// The one place that lists the ways.
constexpr Way WAYS[] = {
#if LCM_HAVE_X86_DISPATCH
    way_of<Avx512Blocks>(factorize_avx512),
    way_of<Avx2Blocks>(factorize_avx2),
#endif
#if LCM_HAVE_SSE2
    way_of<Sse2Blocks>(),
#endif
#if LCM_HAVE_VECTOR_EXTENSION
    way_of<VectorBlocks>(),
#endif
    way_of<PlainBlocks>(),
};
static_assert(std::size(WAYS) <= DIVISION_WAY_COUNT);
static_assert(WAYS[std::size(WAYS) - 1].way == DivisionWay::plain,
              "the plain way runs everywhere and comes last");

// The ways by their number; a way this build lacks falls back on the plain
// one.
constexpr std::array<Factorizer, DIVISION_WAY_COUNT> BY_WAY = [] {
  std::array<Factorizer, DIVISION_WAY_COUNT> by_way{};
  by_way.fill(factorize_with<PlainBlocks>);
  for (const Way& way : WAYS) by_way[static_cast<std::size_t>(way.way)] = way.factorize;
  return by_way;
}();

}  // namespace

DivisionWays runnable_division_ways() {
  DivisionWays found{};
  for (const Way& way : WAYS) {
    if (way.runs_here()) found.ways[found.count++] = way.way;
  }
  return found;
}

std::int32_t factorize_by(DivisionWay way, const FactorTables& tables, NumberFactorArray primes,
                          NumberFactorArray exponents, std::int32_t value) {
  return BY_WAY[static_cast<std::size_t>(way)](tables, primes, exponents, value);
}

std::int32_t factorize_into(const FactorTables& tables, NumberFactorArray primes,
                            NumberFactorArray exponents, std::int32_t value) {
  return factorize_by(tables.way, tables, primes, exponents, value);
}

}  // namespace lcm
