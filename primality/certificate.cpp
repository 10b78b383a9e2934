// SPDX-License-Identifier: MIT
#include "primality/certificate.hpp"

#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "base/small_primes.hpp"
#include "base/u128.hpp"
#include "modular/montgomery.hpp"
#include "primality/primality.hpp"

namespace lcm {
namespace {

// Returns: base^exponent mod n, in [0, n).
U128 power_mod(const Montgomery128& form, Residue128 r2, U128 base, U128 exponent) {
  const Residue128 b = form.to_form(base, r2);
  Residue128 x = form.one();
  for (int bit = exponent.bit_width() - 1; bit >= 0; --bit) {
    x = form.mul(x, x);
    if (((exponent >> bit) & U128(1)) != U128(0)) x = form.mul(x, b);
  }
  return form.from_form(x);
}

// Returns: whether f^k >= n for k = 2 and for k = 3.
struct Reach {
  bool square;
  bool cube;
};
Reach reach_of(U128 f, U128 n) {
  const U256 square = multiply_full(f, f);
  if (square.high != U128(0) || square.low >= n) return {true, true};
  const U256 cube = multiply_full(square.low, f);
  return {false, cube.high != U128(0) || cube.low >= n};
}

// The bases tried for each prime of F: the primes below 2^14. For q = 2 a
// base must be a non-residue of a prime n, and the least one is below
// 2 ln^2 n < 15800 for n below 2^128 if the generalised Riemann hypothesis
// holds (Bach, 1990); for an odd q at most a third of the bases fail.
constexpr std::uint32_t BASES_BELOW = 16384;
constexpr SmallPrimes<BASES_BELOW> BASE_PRIMES;

}  // namespace

KnownPart::KnownPart(U128 n) : n_(n), rest_(n - U128(1)) {
  LCM_EXPECT((n.low & 1U) == 1 && !n.fits_word(), "the certificates prove odd n above 2^64");
}

void KnownPart::add(U128 q) {
  LCM_EXPECT(q > U128(1) && (n_ - U128(1)) % q == U128(0) && is_probable_prime_128(q),
             "a prime of n - 1");
  std::uint32_t exponent = 0;
  // Each pass divides rest by q >= 2.
  for (Division<U128> step = divide(rest_, q); step.remainder == U128(0);
       step = divide(rest_, q)) {
    rest_ = step.quotient;
    ++exponent;
    f_ = f_ * q;
  }
  if (exponent == 0) return;  // added before, with its full power
  if (count_ == parts_.size()) LCM_FAIL("at most 27 distinct primes divide n - 1");
  parts_[count_++] = {q, exponent, 0};
}

bool KnownPart::enough() const { return reach_of(f_, n_).cube; }

ProofVerdict prove_by_n_minus_one(const KnownPart& known, Certificate* certificate) {
  const U128 n = known.n();
  const U128 f = known.f();
  const Reach reach = reach_of(f, n);
  if (!reach.cube) LCM_FAIL("a proof by n - 1 needs F^3 >= n");
  const U128 m = n - U128(1);
  // A base for each prime of F.
  std::array<std::uint32_t, MOST_WIDE_PRIMES> bases{};
  const Montgomery128 form(n);
  const Residue128 r2 = form.r_squared();
  for (std::size_t i = 0; i < known.count(); ++i) {
    const U128 q = known.part(i).prime;
    const U128 exponent = m / q;
    for (std::uint32_t a = 2; a < BASES_BELOW && bases[i] == 0; ++a) {
      if (!BASE_PRIMES.is_prime(a)) continue;
      const U128 b = power_mod(form, r2, U128(a), exponent);
      if (b == U128(1)) continue;
      // a^(n-1) = b^q must be 1, or n is composite (Fermat).
      if (power_mod(form, r2, b, q) != U128(1)) return ProofVerdict::fails_fermat;
      // b is in [2, n - 1] here (b = 0 fails Fermat), so the gcd is below n.
      if (gcd128(b - U128(1), n) != U128(1)) return ProofVerdict::shares_a_factor;
      bases[i] = a;
    }
    if (bases[i] == 0) {
      // Every base a q-th power: for a prime n impossible if the
      // generalised Riemann hypothesis holds, so n is composite; a number
      // that also passes Baillie-PSW would be a pseudoprime of a kind none
      // has been found of, and is not answered rather than guessed at.
      if (!is_probable_prime_128(n)) return ProofVerdict::no_base;
      LCM_FAIL("no base below 2^14 for a prime of n - 1 of a Baillie-PSW probable prime");
    }
  }
  if (!reach.square) {
    // Brillhart, Lehmer and Selfridge: n = c2 F^2 + c1 F + 1, F below 2^64
    // (F^2 < n), so c1 < F and c1^2 fits two words.
    const Division<U128> digits = divide(m / f, f);
    const U128 c2 = digits.quotient;
    const U128 c1 = digits.remainder;
    const U128 c1_squared = c1 * c1;
    const U128 four_c2 = c2 << 2;
    if (c1_squared >= four_c2) {
      const U128 discriminant = c1_squared - four_c2;
      const U128 root = square_root(discriminant);
      // Then n = (F (c1 + u) / 2 + 1)(F (c1 - u) / 2 + 1).
      if (root * root == discriminant) return ProofVerdict::square_discriminant;
    }
  }
  if (certificate != nullptr) {
    certificate->links.push_back({n, static_cast<std::uint32_t>(certificate->witnesses.size()),
                                  static_cast<std::uint32_t>(known.count())});
    for (std::size_t i = 0; i < known.count(); ++i) {
      Witness witness = known.part(i);
      witness.base = bases[i];
      certificate->witnesses.push_back(witness);
    }
  }
  return ProofVerdict::prime;
}

}  // namespace lcm
