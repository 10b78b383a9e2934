// SPDX-License-Identifier: MIT
// The multiplier: k N, not N, is sieved, for the k that makes the most
// small primes residues of it (each such prime divides about 2 / p of the
// values, and the more small primes divide them, the likelier they split).
#include <cstdint>

#include "base/u128.hpp"
#include "factor/sieve/parameters.hpp"
#include "factor/sieve/stages.hpp"
#include "modular/modular.hpp"

namespace lcm::sieve {

std::uint32_t choose_multiplier(U128 n) {
  std::uint32_t best = 1;
  double best_score = -1e9;
  for (const std::uint32_t k : MULTIPLIERS) {
    if (n > U128_MAX / U128(k)) break;
    const U128 kn = n * U128(k);
    const U128 root = square_root(kn);
    if (root * root == kn) continue;
    double score = -0.5 * log2_of(k);
    // 2: k N = 1 mod 8 gives two, else less.
    const unsigned mod8 = static_cast<unsigned>(kn.low & 7U);
    score += mod8 == 1 ? 2.0 : mod8 == 5 ? 1.0 : 0.5;
    for (const std::uint32_t p : MULTIPLIER_PRIMES) {
      const std::uint64_t r = mod_small(kn, p);
      if (r == 0) {
        score += log2_of(p) / p;
      } else if (power_mod(r, (p - 1) / 2, p) == 1) {
        score += 2 * log2_of(p) / (p - 1);
      }
    }
    if (score > best_score) {
      best_score = score;
      best = k;
    }
  }
  return best;
}

}  // namespace lcm::sieve
