// SPDX-License-Identifier: MIT
// The sieve's rounds: a multiplier, a factor base, families of polynomials
// until the relations outnumber the base's columns, the elimination, and a
// square root for each dependency until one gives a factor. A round without
// one starts over with what decides its relations changed: the next
// multiplier by score, a larger base, another seed.
#include "factor/sieve/sieve.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"

namespace lcm {
namespace {

// Returns: a factor of n from one round with multiplier k, a base scale
// times its row and polynomials drawn from seed, or 0 when no dependency
// gave one (or, discard set, without trying them), or when MOST_FAMILIES
// families did not gather the relations.
U128 run_round(U128 n, std::uint32_t k, double scale, std::uint64_t seed, bool discard) {
  sieve::FactorBase base;
  if (const U128 factor = sieve::build_factor_base(n, k, base, scale); factor != U128(0)) {
    return factor;
  }
  sieve::Family family;
  sieve::Relations relations;
  Buffer<std::uint8_t> interval;
  Buffer<std::int32_t> candidates;
  // Ends: each pass draws a family, at most MOST_FAMILIES of them.
  for (std::size_t drawn = 0; sieve::relations_needed(base, relations); ++drawn) {
    if (drawn > sieve::MOST_FAMILIES) return 0;
    if (!sieve::new_family(base, seed, family)) continue;
    // Invariant: the family stands at its polynomial of the moment.
    do {
      sieve::sieve_polynomial(base, family, interval, candidates);
      sieve::collect_relations(base, family, candidates, relations);
    } while (sieve::relations_needed(base, relations) && sieve::next_polynomial(base, family));
  }
  if (discard) return 0;
  sieve::Matrix matrix;
  sieve::eliminate(base, relations, matrix);
  for (std::size_t row = matrix.first_dependency; row < matrix.rows; ++row) {
    const U128 factor =
        sieve::factor_from_dependency(base, relations, matrix.history(row), matrix.rows);
    if (factor != U128(0)) return factor;
  }
  return 0;
}

}  // namespace

SieveOutcome siqs_factor_traced(U128 n, unsigned fruitless_rounds) {
  LCM_EXPECT((n.low & 1U) == 1 && n.bit_width() > 40, "the sieve splits odd n above 2^40");
  std::array<std::uint32_t, std::size(sieve::MULTIPLIERS)> ranked{};
  const std::size_t multipliers = sieve::rank_multipliers(n, ranked);
  for (unsigned round = 0; round < sieve::ROUNDS; ++round) {
    // Round r: the r-th multiplier by score (round robin past the last),
    // a base larger by BASE_GROWTH a round, a seed of its own.
    const std::uint32_t k = ranked[round % multipliers];
    const double scale = 1 + sieve::BASE_GROWTH * round;
    const std::uint64_t seed = (0x9E3779B97F4A7C15U ^ n.low) + 0xD1B54A32D192ED03U * round;
    const U128 factor = run_round(n, k, scale, seed, round < fruitless_rounds);
    if (factor != U128(0)) return {factor, round, k, scale};
  }
  LCM_FAIL("the quadratic sieve found no factor");
}

U128 siqs_factor(U128 n) { return siqs_factor_traced(n, 0).factor; }

}  // namespace lcm
