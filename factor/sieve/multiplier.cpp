// SPDX-License-Identifier: MIT
// The multiplier: k N, not N, is sieved, for the k that makes the most
// small primes residues of it (each such prime divides about 2 / p of the
// values, and the more small primes divide them, the likelier they split).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"
#include "modular/modular.hpp"

namespace lcm::sieve {

std::size_t rank_multipliers(U128 n, std::span<std::uint32_t, std::size(MULTIPLIERS)> ranked) {
  std::array<double, std::size(MULTIPLIERS)> scores{};
  std::size_t count = 0;
  for (const std::uint32_t k : MULTIPLIERS) {
    const KN kn(n, k);
    if (kn.is_square()) continue;
    double score = -0.5 * log2_of(k);
    // 2: k N = 1 mod 8 gives two, else less.
    const unsigned mod8 = static_cast<unsigned>(kn.value.low.low & 7U);
    score += mod8 == 1 ? 2.0 : mod8 == 5 ? 1.0 : 0.5;
    for (const std::uint32_t p : MULTIPLIER_PRIMES) {
      const std::uint64_t r = kn.mod(p);
      if (r == 0) {
        score += log2_of(p) / p;
      } else if (power_mod(r, (p - 1) / 2, p) == 1) {
        score += 2 * log2_of(p) / (p - 1);
      }
    }
    // Insertion, best first; of equal scores the smaller k first.
    std::size_t at = count++;
    for (; at > 0 && scores[at - 1] < score; --at) {
      scores[at] = scores[at - 1];
      ranked[at] = ranked[at - 1];
    }
    scores[at] = score;
    ranked[at] = k;
  }
  LCM_EXPECT(count > 0, "some k N is not a square");
  return count;
}

std::uint32_t choose_multiplier(U128 n) {
  std::array<std::uint32_t, std::size(MULTIPLIERS)> ranked{};
  rank_multipliers(n, ranked);
  return ranked[0];
}

}  // namespace lcm::sieve
