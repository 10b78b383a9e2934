// SPDX-License-Identifier: MIT
#include "factor/rho.hpp"

#include <algorithm>
#include <cstdint>

#include "base/check.hpp"
#include "modular/montgomery.hpp"

namespace lcm {
namespace {

// Returns: as rho_factor, in view's arithmetic.
// The differences are multiplied together in the Montgomery form and their
// gcd with n taken once per batch of steps (RHO_FIRST_GCD,
// RHO_SMALLEST_BATCH). In the lazy view (uniform 40-bit numbers 19% faster than
// reduced, AMD EPYC) a step is a product and an addition, x^2 below 2n plus c below
// n, and a difference of two such is offset by 3n: the types carry both.
// Each walk ends: its rounds double up to longest_walk, and each round
// takes its length in steps.
template <typename View>
std::uint64_t rho_walks(const View& view, std::uint64_t longest_walk, std::uint64_t tries) {
  using Walk = typename View::template Value<3>;
  using Product = typename View::template Value<2>;
  const Montgomery64& form = view.m;
  for (std::uint64_t c = 1; c <= tries; ++c) {
    const Residue added{c};
    const auto step = [&](Walk v) -> Walk { return view.add(view.mul(v, v), added); };
    Walk y = form.one();
    Walk x = y;
    Walk saved = y;
    Product product = form.one();
    std::uint64_t divisor = 1;
    std::uint64_t batch = RHO_SMALLEST_BATCH;
    for (std::uint64_t length = 1; divisor == 1 && length <= longest_walk; length *= 2) {
      x = y;
      for (std::uint64_t i = 0; i < length; ++i) y = step(y);
      batch = std::max(RHO_SMALLEST_BATCH, length / 8);
      for (std::uint64_t done = 0; done < length && divisor == 1; done += batch) {
        saved = y;
        const std::uint64_t count = std::min(batch, length - done);
        for (std::uint64_t i = 0; i < count; ++i) {
          y = step(y);
          product = view.mul(product, view.sub(x, y));
        }
        if (length >= RHO_FIRST_GCD) divisor = form.gcd_with_modulus(product);
      }
    }
    if (divisor == form.modulus()) {
      // The batch overshot: walk it again one step at a time. (Should the
      // factors have met in the rounds without a gcd, this finds nothing,
      // and the next c is tried.)
      divisor = 1;
      for (std::uint64_t i = 0; i < batch && divisor == 1; ++i) {
        saved = step(saved);
        divisor = form.gcd_with_modulus(view.sub(x, saved));
      }
    }
    // A walk whose cycle closes on n itself is retried with the next c.
    if (divisor != 1 && divisor != form.modulus()) return divisor;
  }
  return 0;
}

}  // namespace

std::uint64_t rho_factor(std::uint64_t n, std::uint64_t longest_walk, std::uint64_t tries) {
  LCM_EXPECT(n % 2 == 1 && n > (std::uint64_t{1} << 31) && tries <= 64,
             "rho walks odd n above 2^31, with constants below n");
  const Montgomery64 form(n);
  if (form.lazy_allowed()) return rho_walks(Lazy(form), longest_walk, tries);
  return rho_walks(Reduced{form}, longest_walk, tries);
}

}  // namespace lcm
