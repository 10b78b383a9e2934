// SPDX-License-Identifier: MIT
// The search behind a proof by n - 1: n - 1 factored until its known part
// reaches n's cube root, each prime of it proven in turn, then the proof of
// primality/certificate.hpp.
#include <array>
#include <cstddef>
#include <cstdint>

#include "arith/arith.hpp"
#include "base/check.hpp"
#include "base/prime_power.hpp"
#include "base/u128.hpp"
#include "factor/factor.hpp"
#include "factor/factorize128.hpp"
#include "factor/trial_division.hpp"
#include "primality/certificate.hpp"
#include "primality/primality.hpp"

namespace lcm {

ProofVerdict prove_prime_128(const FactorTables& tables, U128 n, Certificate* certificate) {
  LCM_EXPECT((n.low & 1U) == 1 && !n.fits_word(), "the certificates prove odd n above 2^64");
  KnownPart known(n);
  std::array<PrimePower, MOST_WIDE_PRIMES> small;
  U128 unfactored = n - U128(1);
  const std::size_t small_count = divide_out_small_primes(unfactored, small);
  for (std::size_t i = 0; i < small_count; ++i) known.add(small[i].prime);
  // The pieces of n - 1 not yet split, each without a prime below 8192
  // once it no longer fits a word. Each pass takes a piece and either finds
  // its primes or splits it in two: at most 2 x 128 passes.
  std::array<U128, 2 * 128> pending;
  std::size_t pieces = 0;
  if (unfactored > U128(1)) pending[pieces++] = unfactored;
  while (!known.enough() && pieces > 0) {
    const U128 piece = pending[--pieces];
    if (piece.fits_word()) {
      WideFactors factors;
      const std::size_t found = factorize_wide(tables, factors, piece.low);
      for (std::size_t i = 0; i < found; ++i) known.add(factors[i].prime);
      continue;
    }
    // A piece that is a Baillie-PSW probable prime, yet not proven (none is
    // known), is split as any composite.
    if (is_probable_prime_128(piece) &&
        prove_prime_128(tables, piece, certificate) == ProofVerdict::prime) {
      known.add(piece);
      continue;
    }
    const U128 factor = find_factor_128(piece);
    LCM_EXPECT(pieces + 2 <= pending.size(), "pieces of n - 1 within their room");
    pending[pieces++] = factor;
    pending[pieces++] = piece / factor;
  }
  // With no piece left, F is n - 1 itself, which is above n's cube root.
  if (!known.enough()) LCM_FAIL("n - 1 wholly factored, yet its known part below n's cube root");
  return prove_by_n_minus_one(known, certificate);
}

}  // namespace lcm
