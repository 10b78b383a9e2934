// SPDX-License-Identifier: MIT
// The square root: for a dependency, X the product of its relations' a x + b
// and Y the square root of the product of their values (half of every
// exponent, which the elimination made even, and each pair's large prime
// once), so that X^2 = Y^2 mod N; gcd(X - Y, N) is then a proper factor
// about half the time.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "base/u128.hpp"
#include "factor/sieve/stages.hpp"
#include "modular/montgomery.hpp"

namespace lcm::sieve {

U128 factor_from_dependency(const FactorBase& base, const Relations& relations,
                            const std::uint64_t* history, std::size_t rows) {
  const U128 n = base.n;
  const Montgomery128 form(n);
  const Mod<1, U128> r2 = form.r_squared();
  // Each base prime's exponent in the product, as the relations' indices
  // count it.
  Buffer<std::uint32_t> exponents;
  exponents.resize(base.primes.size(), 0);
  Mod<1, U128> x = form.one();
  Mod<1, U128> y = form.one();
  const auto use = [&](std::size_t r) {
    x = form.mul(x, form.to_form(relations.x[r], r2));
    for (const std::uint16_t index : relations.factors_of(r)) ++exponents[index];
  };
  const std::size_t full = relations.full.size();
  for (std::size_t row = 0; row < rows; ++row) {
    if (((history[row / 64] >> (row % 64)) & 1U) == 0) continue;
    if (row < full) {
      use(relations.full[row]);
    } else {
      const std::size_t pair = row - full;
      use(relations.pairs[2 * pair]);
      use(relations.pairs[2 * pair + 1]);
      // The large prime squared: once in Y.
      y = form.mul(y, form.to_form(U128(relations.large[relations.pairs[2 * pair]]), r2));
    }
  }
  for (std::size_t i = 1; i < base.primes.size(); ++i) {
    LCM_EXPECT(exponents[i] % 2 == 0, "a dependency's exponents are even");
    if (exponents[i] == 0) continue;
    const Mod<1, U128> p = form.to_form(U128(base.primes[i].p), r2);
    for (std::uint32_t e = 0; e < exponents[i] / 2; ++e) y = form.mul(y, p);
  }
  const U128 xv = form.from_form(x);
  const U128 yv = form.from_form(y);
  const U128 difference = xv >= yv ? xv - yv : xv + (n - yv);
  const U128 g = gcd128(difference, n);
  return g != U128(1) && g != n ? g : U128(0);
}

}  // namespace lcm::sieve
