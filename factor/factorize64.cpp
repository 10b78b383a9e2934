// SPDX-License-Identifier: MIT
#include "factor/factorize64.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "arith/arith.hpp"
#include "base/check.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "factor/ecm.hpp"
#include "factor/factor.hpp"
#include "factor/prime_powers.hpp"
#include "factor/rho.hpp"
#include "factor/trial_division.hpp"
#include "primality/primality.hpp"

namespace lcm {
namespace {

// A prime power of a 64-bit factorisation, as trial division and the
// splits find them.
struct PrimePower64 {
  std::uint64_t prime;
  std::uint32_t exponent;
};

// The prime factors found so far, with multiplicity kept as exponents; at
// most 64 entries, as each is at least 2 and they multiply to below 2^64.
struct Found {
  std::array<PrimePower64, 64> entries;
  std::size_t count = 0;
  void add(std::uint64_t prime, std::uint32_t exponent) {
    LCM_EXPECT(count < entries.size(), "at most 64 prime factors below 2^64");
    entries[count++] = {prime, exponent};
  }
};

}  // namespace

Regime regime_of(std::uint64_t n) {
  if (n < CURVES_FROM) return Regime::rho;
  if (n < REDUCED_FROM) return Regime::lazy_curves;
  if (n < LARGE_CURVES_FROM) return Regime::reduced_curves;
  return Regime::large_curves;
}

namespace {

// find_factor without its checks, for split_composite, whose callers have
// made them already: each would cost the checked builds a primality test
// and a trial division again for every composite split.
std::uint64_t factor_of(std::uint64_t n, SplitMethods methods) {
  if (methods.curves && regime_of(n) != Regime::rho) {
    if (const std::uint64_t factor = ecm_factor(n); factor != 0) return factor;
  }
  if (methods.rho) {
    if (const std::uint64_t factor = rho_factor(n, RHO_LONGEST_WALK, RHO_MOST_TRIES);
        factor != 0) {
      return factor;
    }
  }
  // A composite has a prime factor no larger than its square root, and n
  // has none below TRIAL_BOUND: the walk ends by finding one. Reaching the
  // root means n was prime after all, which the callers rule out.
  const std::uint64_t root = square_root(n);
  for (std::uint64_t d = TRIAL_BOUND + 1; d <= root; d += 2) {
    if (n % d == 0) return d;
  }
  LCM_FAIL("find_factor: no factor up to the square root of a composite");
}

}  // namespace

std::uint64_t find_factor(std::uint64_t n, SplitMethods methods) {
  LCM_EXPECT(n > (std::uint64_t{1} << 31) && clear_of_trial_primes(n),
             "find_factor: n above 2^31 with no prime factor below the trial bound");
  LCM_EXPECT(!is_prime_wide(n), "find_factor: n composite");
  return factor_of(n, methods);
}

namespace {

void split(const FactorTables& tables, std::uint64_t n, std::uint32_t exponent, Found& found);

// split for an n known to be composite.
// Preconditions: n is composite, above 2^31 - 1 and clear of the trial
// primes: split has checked that, and factorize_wide calls it after the
// whole trial division.
void split_composite(const FactorTables& tables, std::uint64_t n, std::uint32_t exponent,
                     Found& found) {
  if (const std::uint64_t root = square_root(n); root * root == n) {
    split(tables, root, 2 * exponent, found);
    return;
  }
  const std::uint64_t factor = factor_of(n, {});
  split(tables, factor, exponent, found);
  split(tables, n / factor, exponent, found);
}

// Adds the prime factors of n to found, each with exponent times its own.
// Ends: each split leaves factors of at most half n's bits, and numbers up
// to 2^31 - 1 or prime end it.
// Preconditions: n > 1 and odd; up to 2^31 - 1, or with no prime factor
// below TRIAL_BOUND.
void split(const FactorTables& tables, std::uint64_t n, std::uint32_t exponent, Found& found) {
  LCM_EXPECT(n > 1 && (n <= LARGEST_TABLE_NUMBER || clear_of_trial_primes(n)),
             "split: n above 1, up to 2^31 - 1 or clear of the trial primes");
  if (n <= LARGEST_TABLE_NUMBER) {
    std::array<std::int32_t, NUMBER_FACTOR_SLOTS> primes;
    std::array<std::int32_t, NUMBER_FACTOR_SLOTS> exponents;
    const std::int32_t count =
        factorize_into(tables, primes, exponents, static_cast<std::int32_t>(n));
    for (std::int32_t i = 0; i < count; ++i) {
      found.add(static_cast<std::uint64_t>(primes[static_cast<std::size_t>(i)]),
                exponent * static_cast<std::uint32_t>(exponents[static_cast<std::size_t>(i)]));
    }
    return;
  }
  if (is_prime_wide(n)) {
    found.add(n, exponent);
    return;
  }
  split_composite(tables, n, exponent, found);
}

}  // namespace

std::size_t factorize_wide(const FactorTables& tables, WideFactors& factors,
                           std::uint64_t value) {
  Found found;
  if (value > 1) {
    const int twos = std::countr_zero(value);
    if (twos > 0) found.add(2, static_cast<std::uint32_t>(twos));
    std::uint64_t left = value >> twos;
    // Small primes first, until what is left fits the table path: a group
    // at a time, and one by one only in a group where one divides; the
    // primality test of EARLY_GROUPS on the way.
    static_assert(TRIAL_PRIMES[EARLY_GROUPS * TRIAL_GROUP - 1].prime == 59);
    std::uint64_t known_composite = 0;
    const bool lanes = has_lanes(tables.way);
    // Ends: group only grows, and the walk stops at the end of the places
    // it takes (by products, PRODUCT_PLACES; in lanes, which once below 2^40
    // stay so as left only falls, all of them).
    for (std::size_t group = 0; left > LARGEST_TABLE_NUMBER; group += TRIAL_GROUP) {
      if (group == EARLY_GROUPS * TRIAL_GROUP && left >= EARLY_FROM) {
        if (is_prime_wide(left)) {
          found.add(left, 1);
          left = 1;
          break;
        }
        known_composite = left;
      }
      if (lanes && left < LANES_BELOW) {
        // Straight to the next group that divides (uniform 40-bit numbers
        // 12% faster than a test of each group by products, AMD EPYC).
        group = first_trial_hit(tables.way, left, group);
        if (group == TRIAL_PRIMES.size()) break;
      } else if (group == PRODUCT_PLACES) {
        break;
      } else if (!group_divides(left, group)) {
        continue;
      }
      for (std::size_t i = group; i < group + TRIAL_GROUP; ++i) {
        const TrialPrime<std::uint64_t>& p = TRIAL_PRIMES[i];
        if (const std::uint32_t exponent = divide_out(left, p); exponent > 0) {
          found.add(p.prime, exponent);
        }
      }
    }
    if (left == known_composite) {
      LCM_EXPECT(clear_of_trial_primes(left), "what trial division leaves is clear of its primes");
      split_composite(tables, left, 1, found);
    } else if (left > 1) {
      split(tables, left, 1, found);
    }
  }
  // Entries come in any order and may repeat a prime (a square split twice).
  const std::size_t count = gather_primes(
      std::span(found.entries).first(found.count),
      [](std::uint32_t a, std::uint32_t b) { return a + b; });
  LCM_EXPECT(count <= MOST_PRIMES_64, "at most 15 distinct primes below 2^64");
  for (std::size_t i = 0; i < count; ++i) {
    factors[i] = {U128(found.entries[i].prime), found.entries[i].exponent};
  }
  return count;
}

}  // namespace lcm
